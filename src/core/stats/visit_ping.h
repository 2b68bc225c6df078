#pragma once

#include <string>

namespace lanyue {

struct Endpoints;

// Address of one hit-counter ping: <counter>/count/count.asp?id=..&sx=..&ys=..
[[nodiscard]] std::string VisitPingAddress(const std::string& counterHost, const std::string& account,
                                           const std::string& sx, const std::string& ys);

// The three counts the program keeps, each on its own counter account.
enum class VisitPingKind { ProgramStart, ArchiveToolInstaller, ImageViewerInstaller };

// The counter address of one count. A ping is one plain GET of it whose reply is thrown away.
[[nodiscard]] std::string VisitPingAddress(VisitPingKind kind, const Endpoints& endpoints);

}  // namespace lanyue
