/*
 * Turns a download's resume record into lines of text and back, and keeps that text in a file
 * beside the download. After the header, a line is a key, one space and a value; parsing yields a
 * complete, checked record or nothing. Writing fills a temporary file, flushes it, renames it over
 * the old one and then syncs the folder. Two writers of one path would share that temporary file,
 * so callers must keep them apart.
 */
#include "core/download/control_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace lanyue {
namespace {

constexpr const char* kHeader = "lanyue-control 1";

// The number must use up the whole text: "12" passes, while "12x", " 12", empty text and a value
// too large for 64 bits fail.
bool ParseInt(std::string_view text, int64_t& value) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

std::string ControlFilePath(const std::string& savePath) {
    return savePath + ".lanyue";
}

std::string SerializeControl(const ControlData& data) {
    std::ostringstream out;
    out << kHeader << "\n";
    out << "url " << data.url << "\n";
    out << "length " << data.length << "\n";
    out << "ranges " << (data.acceptsRanges ? "yes" : "no") << "\n";
    if (!data.etag.empty()) out << "etag " << data.etag << "\n";
    if (!data.lastModified.empty()) out << "last-modified " << data.lastModified << "\n";
    for (const auto& r : data.completed) out << "done " << r.begin << " " << r.end << "\n";
    return out.str();
}

std::optional<ControlData> ParseControl(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return std::nullopt;
    ControlData data;
    bool sawLength = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        // Only the first space splits the line, so a value may hold spaces itself, as a
        // last-modified date does.
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "url") {
            data.url = value;
        } else if (key == "length") {
            if (!ParseInt(value, data.length) || data.length < -1) return std::nullopt;
            sawLength = true;
        } else if (key == "ranges") {
            if (value != "yes" && value != "no") return std::nullopt;
            data.acceptsRanges = value == "yes";
        } else if (key == "etag") {
            data.etag = value;
        } else if (key == "last-modified") {
            data.lastModified = value;
        } else if (key == "done") {
            const auto mid = value.find(' ');
            ByteRange r;
            // For "done 0 4096" the value is "0 4096" and mid is 1, which gives bytes 0 to 4095,
            // as end is exclusive. An empty or backward range rejects the whole record.
            if (mid == std::string::npos || !ParseInt(std::string_view(value).substr(0, mid), r.begin) ||
                !ParseInt(std::string_view(value).substr(mid + 1), r.end) || r.begin < 0 || r.end <= r.begin)
                return std::nullopt;
            data.completed.push_back(r);
        } else {
            return std::nullopt;
        }
    }
    if (!sawLength || data.url.empty()) return std::nullopt;
    // Checked after the loop because a done line may come before the length line. With length -1
    // even one range is refused, as nothing bounds it.
    for (const auto& r : data.completed)
        if (data.length < 0 || r.end > data.length) return std::nullopt;
    data.completed = NormaliseRanges(std::move(data.completed));
    return data;
}

bool WriteControlFile(const std::string& path, const std::string& text) {
    const std::string temp = path + ".part";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t at = 0; ok && at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        // Interrupted before a byte was taken: at stays put and the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) at += static_cast<size_t>(n);
    }
    // The record must be on disk before it takes the old one's place, or a power cut could leave
    // an empty control file behind the rename.
    ok = ok && ::fdatasync(fd) == 0;
    // The close stands first in the expression so that the descriptor is released even when ok is
    // already false.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

void SyncFolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string ReadControlFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened reads as empty text, which ParseControl turns down for want of a
    // header.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RemoveControlFile(const std::string& path) {
    std::remove(path.c_str());
    // A process killed while it wrote a record leaves the record's temporary file.
    std::remove((path + ".part").c_str());
}

}  // namespace lanyue
