/*
 * Inspects a recovery zip and tells which devices it is meant for. ReadCardZip walks the entries
 * once, noting whether the update-binary is there and passing the updater-script's text to
 * AssertedDevices, a plain text search that does not run the script. The device checks work apart
 * from the zip: they look a package's device field up in the model table.
 */
#include "core/flash/card_package.h"

#include <algorithm>
#include <cstring>

#include "core/flash/archive_entries.h"
#include "core/rom/phone_model.h"
#include "core/text/strings.h"

namespace lanyue {
namespace {

// The maker's updater-scripts are tens of kilobytes; more is not read.
constexpr size_t kLongestUpdaterScript = 1 << 20;

// The path must match exactly, and a folder or link of that name does not count.
bool IsRegularEntry(archive_entry* entry, const char* name) {
    const char* path = archive_entry_pathname(entry);
    return path && std::strcmp(path, name) == 0 && archive_entry_filetype(entry) == AE_IFREG;
}

}  // namespace

std::vector<std::string> AssertedDevices(std::string_view script) {
    std::vector<std::string> devices;
    for (const std::string_view property :
         {"getprop(\"ro.product.device\")", "getprop(\"ro.build.product\")"}) {
        for (size_t at = script.find(property); at != std::string_view::npos;
             at = script.find(property, at + 1)) {
            size_t i = at + property.size();
            while (i < script.size() && script[i] == ' ') ++i;
            // Only == counts here, so a != test adds no device. For == "aries", i ends on the
            // opening quote and end on the closing one, which leaves aries.
            if (script.compare(i, 2, "==") != 0) continue;
            i += 2;
            while (i < script.size() && script[i] == ' ') ++i;
            if (i >= script.size() || script[i] != '"') continue;
            const size_t end = script.find('"', i + 1);
            if (end == std::string_view::npos || end - i - 1 > 64) continue;
            std::string device(script.substr(i + 1, end - i - 1));
            if (!device.empty() && std::find(devices.begin(), devices.end(), device) == devices.end())
                devices.push_back(std::move(device));
        }
    }
    return devices;
}

CardZip ReadCardZip(const std::string& path) {
    CardZip zip;
    // By the zip's directory: the entries' data is skipped by seeking, not read.
    ArchivePtr a(archive_read_new());
    // Only zip is enabled, so a file of another format is refused at the open below.
    archive_read_support_format_zip_seekable(a.get());
    if (archive_read_open_filename(a.get(), path.c_str(), 1 << 16) != ARCHIVE_OK) {
        zip.refusal = "无法读取卡刷包（不是 zip 文件）：" + path;
        return zip;
    }
    bool binary = false;
    // The visitor returns true every time, so the walk ends only at ARCHIVE_EOF or on a failed
    // header.
    const int status = VisitEntries(a.get(), [&](archive_entry* entry) {
        if (IsRegularEntry(entry, kUpdateBinaryEntry)) binary = true;
        if (!IsRegularEntry(entry, kUpdaterScriptEntry)) return true;
        std::string script;
        char buffer[1 << 14];
        la_ssize_t n;
        // The limit is tested before each read, so the text can pass 1 MiB by less than one
        // buffer.
        while (script.size() < kLongestUpdaterScript &&
               (n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0)
            script.append(buffer, static_cast<size_t>(n));
        zip.assertedDevices = AssertedDevices(script);
        return true;
    });
    if (status != ARCHIVE_EOF)
        zip.refusal = "无法读取卡刷包（zip 文件已损坏）：" + path;
    else if (!binary)
        zip.refusal = "不是可用的卡刷包（zip 中没有 META-INF/com/google/android/update-binary）：" + path;
    return zip;
}

bool IsCardZip(const std::string& path) {
    return ReadCardZip(path).refusal.empty();
}

bool KnownCardDevice(const std::string& deviceField) {
    return FindModelByCardDevice(deviceField) != nullptr;
}

bool CardDeviceMatches(const std::string& deviceField, const std::string& phoneDevice) {
    const PhoneModel* model = FindModelByCardDevice(deviceField);
    if (!model) return false;
    const std::string device = AsciiLower(TrimBlanks(phoneDevice));
    // A model can have several device names; equalling one of them, case aside, is enough.
    for (const auto& name : model->deviceNames)
        if (AsciiLower(name) == device) return true;
    return false;
}

}  // namespace lanyue
