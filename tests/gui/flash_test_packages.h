#pragma once

// Small ROM packages for the 刷机 window's tests: a fastboot package (.tgz) with the maker's
// scripts and a recovery package (.zip), named with the MD5 of their bytes as the maker names them.
#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/download/stream_digest.h"

namespace lanyue::test::packages {

struct Entry {
    std::string name;
    std::string content;
    bool directory = false;
};

inline void WriteArchive(const std::string& path, const std::vector<Entry>& entries, bool zip) {
    archive* a = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(a);
    } else {
        archive_write_add_filter_gzip(a);
        archive_write_set_format_pax_restricted(a);
    }
    archive_write_open_filename(a, path.c_str());
    for (const Entry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.c_str());
        archive_entry_set_mtime(entry, 1386000000, 0);
        archive_entry_set_filetype(entry, item.directory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, item.directory ? 0755 : 0644);
        if (!item.directory) archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
        archive_write_header(a, entry);
        if (!item.content.empty()) archive_write_data(a, item.content.data(), item.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Renames `path` to prefix + the first ten hex digits of its MD5 (a wrong ten with `rightMd5`
// false) + suffix.
inline std::string NameWithMd5(const std::string& path, const std::string& prefix, const std::string& suffix,
                               bool rightMd5) {
    std::string fragment = Md5Hex(ReadBytes(path)).substr(0, 10);
    if (!rightMd5) fragment = fragment == "0123456789" ? "9876543210" : "0123456789";
    const std::string named =
        (std::filesystem::path(path).parent_path() / (prefix + fragment + suffix)).string();
    std::filesystem::rename(path, named);
    return named;
}

// The maker's script for `product`: the product line, then "fastboot $* <command>" per command.
inline std::string MakerScript(const std::string& product, const std::vector<std::string>& commands) {
    std::string text = "fastboot $* getvar product 2>&1 | grep \"^product: *" + product + "\"\n";
    text += "if [ $? -ne 0  ] ; then echo \"Missmatching image and device\"; exit 1; fi\n";
    for (const auto& command : commands) text += "fastboot $* " + command + "\n";
    return text;
}

// The three scripts: every image flashed, then all erases userdata and storage, keep-storage
// erases userdata, keep-data erases cache; each ends with reboot.
inline std::map<std::string, std::string> MakerScripts(
    const std::string& product, const std::vector<std::pair<std::string, std::string>>& partitionImages) {
    std::vector<std::string> flashes;
    for (const auto& [partition, image] : partitionImages)
        flashes.push_back("flash " + partition + " `dirname $0`/images/" + image);
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> commands = flashes;
        commands.insert(commands.end(), tail.begin(), tail.end());
        return MakerScript(product, commands);
    };
    return {{"flash_all.sh", with({"erase userdata", "erase storage", "reboot"})},
            {"flash_all_except_storage.sh", with({"erase userdata", "reboot"})},
            {"flash_all_except_data_storage.sh", with({"erase cache", "reboot"})}};
}

// <codename>_images_JLB22.0_4.1_cn_<md5 10>.tgz in `dir`, everything under one top folder.
inline std::string WriteLinePackage(const std::string& dir, const std::string& codename,
                                    const std::map<std::string, std::string>& scripts,
                                    const std::map<std::string, std::string>& images, bool rightMd5 = true) {
    const std::string top = codename + "_images_JLB22.0_4.1_cn/";
    std::vector<Entry> entries{{top, "", true}, {top + "images/", "", true}};
    for (const auto& [name, text] : scripts) entries.push_back({top + name, text});
    for (const auto& [name, bytes] : images) entries.push_back({top + "images/" + name, bytes});
    const std::string path = dir + "/package.tgz";
    WriteArchive(path, entries, false);
    return NameWithMd5(path, codename + "_images_JLB22.0_4.1_cn_", ".tgz", rightMd5);
}

// miui_<device>_JLB22.0_<md5 10>_4.1.zip with the update-binary and a small system file.
inline std::string WriteCardPackage(const std::string& dir, const std::string& device, bool rightMd5 = true) {
    const std::string path = dir + "/package.zip";
    WriteArchive(path,
                 {{"system/build.prop", "ro.product.device=aries\n"},
                  {"META-INF/com/google/android/update-binary", "#!/sbin/sh\n"}},
                 true);
    return NameWithMd5(path, "miui_" + device + "_JLB22.0_", "_4.1.zip", rightMd5);
}

}  // namespace lanyue::test::packages
