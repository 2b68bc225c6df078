#include "core/download/control_file.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace lanyue {
namespace {

constexpr const char* kHeader = "lanyue-control 1";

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
            if (mid == std::string::npos || !ParseInt(std::string_view(value).substr(0, mid), r.begin) ||
                !ParseInt(std::string_view(value).substr(mid + 1), r.end) || r.begin < 0 || r.end <= r.begin)
                return std::nullopt;
            data.completed.push_back(r);
        } else {
            return std::nullopt;
        }
    }
    if (!sawLength || data.url.empty()) return std::nullopt;
    for (const auto& r : data.completed)
        if (data.length < 0 || r.end > data.length) return std::nullopt;
    data.completed = NormaliseRanges(std::move(data.completed));
    return data;
}

bool WriteControlFile(const std::string& path, const std::string& text) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string ReadControlFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RemoveControlFile(const std::string& path) {
    std::remove(path.c_str());
}

}  // namespace lanyue
