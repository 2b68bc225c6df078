#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/download/byte_ranges.h"

namespace lanyue {

// What a stopped download needs to continue: the file's identity on the server and the ranges
// already on disk. The same text is the ResumeState bytes and the control file's content.
struct ControlData {
    std::string url;
    int64_t length = -1;  // -1: the server announced none
    bool acceptsRanges = false;
    std::string etag;
    std::string lastModified;
    std::vector<ByteRange> completed;
};

// The control file beside a download.
[[nodiscard]] std::string ControlFilePath(const std::string& savePath);

[[nodiscard]] std::string SerializeControl(const ControlData& data);
// Nothing for text that is not a well-formed control record.
[[nodiscard]] std::optional<ControlData> ParseControl(const std::string& text);

// Replaces the file as a whole (written beside it, then renamed), so a crash never leaves half a record.
bool WriteControlFile(const std::string& path, const std::string& text);
[[nodiscard]] std::string ReadControlFile(const std::string& path);
// Makes a rename or removal in the folder holding `path` survive a power cut.
void SyncFolderOf(const std::string& path);
void RemoveControlFile(const std::string& path);

}  // namespace lanyue
