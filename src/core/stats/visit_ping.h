#pragma once

#include <string>

namespace lanyue {

// Address of one hit-counter ping: <counter>/count/count.asp?id=..&sx=..&ys=..
[[nodiscard]] std::string VisitPingAddress(const std::string& counterHost, const std::string& account,
                                           const std::string& sx, const std::string& ys);

// One plain GET of the counter page; the reply is thrown away and failures ignored.
// Blocks for at most the request timeouts (at once when nothing listens).
void SendVisitPing(const std::string& account, const std::string& sx, const std::string& ys);

// The three counts the program keeps, each on its own counter account.
enum class VisitPingKind { ProgramStart, ArchiveToolInstaller, ImageViewerInstaller };
void SendVisitPing(VisitPingKind kind);

}  // namespace lanyue
