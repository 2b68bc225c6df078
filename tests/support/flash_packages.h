#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lanyue::test {

// One entry of an archive written for a test.
struct ArchiveItem {
    enum class Type { File, Directory, Symlink, Hardlink, CharDevice, Fifo };
    ArchiveItem(std::string name, std::string content = {}, Type type = Type::File, std::string target = {})
        : name(std::move(name)), content(std::move(content)), type(type), target(std::move(target)) {}
    std::string name;
    std::string content;  // File
    Type type = Type::File;
    std::string target;  // Symlink, Hardlink
};

// Writes a gzip-compressed tar (ustar) or a zip with libarchive.
void WriteTgz(const std::string& path, const std::vector<ArchiveItem>& items);
void WriteZip(const std::string& path, const std::vector<ArchiveItem>& items);
void Write7z(const std::string& path, const std::vector<ArchiveItem>& items);

// A Windows self-extracting program at `path`: a stub of `stubSize` bytes starting "MZ", then the
// bytes of the archive file `archive` (a 7z is found only past 0x27000 bytes of stub).
void WriteWindowsProgram(const std::string& path, const std::string& archive, size_t stubSize = 0x28000);

// The maker's script for a product and its steps, one "fastboot $* ..." line each.
std::string MakerScript(const std::string& product, const std::vector<std::string>& fastbootCommands);

// The three scripts of a fastboot package for `product` and its images (name under images/ →
// bytes): all flashes every image then erases userdata and storage; keep-storage flashes all but
// a storage image and erases userdata; keep-data flashes all but userdata and storage images and
// erases nothing but cache. Each ends with reboot.
std::map<std::string, std::string> MakerScripts(
    const std::string& product, const std::vector<std::pair<std::string, std::string>>& partitionImages);

// A fastboot package in `dir`, everything under <codename>_images_JLB22.0_4.1_cn/, named
// <codename>_images_JLB22.0_4.1_cn_<md5 10>.tgz (with `rightMd5` false, a wrong fragment).
// Returns its path.
std::string WriteLinePackage(const std::string& dir, const std::string& codename,
                             const std::map<std::string, std::string>& scripts,
                             const std::map<std::string, std::string>& images, bool rightMd5 = true);

// A recovery package miui_<device>_JLB22.0_<md5 10>_4.1.zip holding the update-binary (unless
// `withBinary` is false) and a small system file. Returns its path.
std::string WriteCardPackage(const std::string& dir, const std::string& device, bool withBinary = true,
                             bool rightMd5 = true);

// Bytes of a partition image that show any reordering, dropping or doubling: every position differs
// from its neighbours; the same size and seed give the same bytes.
std::string PartitionImage(size_t size, unsigned seed);

// Lower-case hex MD5 of the file.
std::string FileMd5(const std::string& path);

}  // namespace lanyue::test
