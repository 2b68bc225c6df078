#include "core/flash/card_package.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>

#include "core/rom/phone_model.h"
#include "core/text/strings.h"

namespace lanyue {

std::string CheckCardZip(const std::string& path) {
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    std::string verdict = "不是可用的卡刷包（zip 中没有 META-INF/com/google/android/update-binary）：" + path;
    if (archive_read_open_filename(a, path.c_str(), 1 << 16) != ARCHIVE_OK) {
        archive_read_free(a);
        return "无法读取卡刷包（不是 zip 文件）：" + path;
    }
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
        const char* name = archive_entry_pathname(entry);
        if (name && std::strcmp(name, kUpdateBinaryEntry) == 0 && archive_entry_filetype(entry) == AE_IFREG) {
            verdict.clear();
            break;
        }
    }
    if (status != ARCHIVE_OK && status != ARCHIVE_EOF) verdict = "无法读取卡刷包（zip 文件已损坏）：" + path;
    archive_read_free(a);
    return verdict;
}

bool KnownCardDevice(const std::string& deviceField) {
    return FindModelByCardDevice(deviceField) != nullptr;
}

bool CardDeviceMatches(const std::string& deviceField, const std::string& phoneDevice) {
    const PhoneModel* model = FindModelByCardDevice(deviceField);
    if (!model) return false;
    const std::string device = AsciiLower(TrimBlanks(phoneDevice));
    for (const auto& name : model->deviceNames)
        if (AsciiLower(name) == device) return true;
    return false;
}

}  // namespace lanyue
