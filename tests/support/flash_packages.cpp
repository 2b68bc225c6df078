/*
 * Writes small firmware packages and their scripts to disk as input for flashing tests. The public
 * archive writers pick a format and hand the libarchive handle to one shared routine, which adds
 * the items in order and closes the file. The package functions assemble an item list, write it
 * under a temporary name, then rename the file after the MD5 of its finished bytes. Separate
 * helpers produce script text, repeatable image bytes and a program file with an archive attached.
 */
#include "support/flash_packages.h"
#include <algorithm>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/download/stream_digest.h"

namespace lanyue::test {
namespace {

// Expects a handle whose format and filter are already set, and closes and frees it after the last
// item. Items keep their order, so a hard link's target should come earlier in the list.
void Write(archive* a, const std::string& path, const std::vector<ArchiveItem>& items) {
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    for (const auto& item : items) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.c_str());
        archive_entry_set_perm(entry, 0644);
        // A fixed time, so an entry's timestamp does not depend on when the test runs.
        archive_entry_set_mtime(entry, 1386000000, 0);
        switch (item.type) {
            case ArchiveItem::Type::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                // The size goes into the header, so it has to be set before the header is written.
                archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
                break;
            case ArchiveItem::Type::Directory:
                archive_entry_set_filetype(entry, AE_IFDIR);
                // Replaces the 0644 set above, because a directory needs its execute bits to be
                // entered.
                archive_entry_set_perm(entry, 0755);
                break;
            case ArchiveItem::Type::Symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, item.target.c_str());
                break;
            case ArchiveItem::Type::Hardlink:
                archive_entry_set_filetype(entry, AE_IFREG);
                // A hard link is a regular entry that names another path. It carries no data, so
                // the item's `content` is ignored.
                archive_entry_set_hardlink(entry, item.target.c_str());
                break;
            case ArchiveItem::Type::CharDevice:
                archive_entry_set_filetype(entry, AE_IFCHR);
                archive_entry_set_rdevmajor(entry, 1);
                archive_entry_set_rdevminor(entry, 3);
                break;
            case ArchiveItem::Type::Fifo:
                archive_entry_set_filetype(entry, AE_IFIFO);
                break;
        }
        if (archive_write_header(a, entry) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
        // An empty file consists of its header alone; the other types have no data either.
        if (item.type == ArchiveItem::Type::File && !item.content.empty())
            archive_write_data(a, item.content.data(), item.content.size());
        archive_entry_free(entry);
    }
    // Closing flushes the end of the archive, such as a zip's central directory. The file has to
    // be complete before its MD5 is taken.
    archive_write_close(a);
    archive_write_free(a);
}

// The name carries the first ten hex digits of the MD5: a digest starting d41d8cd98f gives prefix
// + "d41d8cd98f" + suffix. Renaming leaves the bytes alone, so the digest still holds afterwards.
std::string RenameWithMd5(const std::string& path, const std::string& prefix, const std::string& suffix,
                          bool rightMd5) {
    std::string fragment = FileMd5(path).substr(0, 10);
    // The second choice covers a digest that really starts with the first one, so the fragment is
    // wrong in either case.
    if (!rightMd5) fragment = fragment == "0123456789" ? "9876543210" : "0123456789";
    const std::string named =
        (std::filesystem::path(path).parent_path() / (prefix + fragment + suffix)).string();
    std::filesystem::rename(path, named);
    return named;
}

}  // namespace

void WriteTgz(const std::string& path, const std::vector<ArchiveItem>& items) {
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    // This format writes plain ustar entries and adds pax headers just for entries that ustar
    // cannot express.
    archive_write_set_format_pax_restricted(a);
    Write(a, path, items);
}

void WriteZip(const std::string& path, const std::vector<ArchiveItem>& items) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    Write(a, path, items);
}

void Write7z(const std::string& path, const std::vector<ArchiveItem>& items) {
    archive* a = archive_write_new();
    archive_write_set_format_7zip(a);
    Write(a, path, items);
}

void WriteWindowsProgram(const std::string& path, const std::string& archive, size_t stubSize) {
    // `stubSize` must be at least 2, or the "MZ" mark makes the stub longer than asked and shifts
    // the archive.
    std::string stub(stubSize, '\0');
    stub.replace(0, 2, "MZ");
    // Fills the stub from byte 64 on with a repeating pattern; bytes 2 to 63 stay zero. Byte 64 is
    // 64 * 131 % 251 = 101.
    for (size_t i = 64; i < stubSize; ++i) stub[i] = static_cast<char>((i * 131) % 251);
    std::ifstream in(archive, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The archive follows unchanged, starting at offset `stubSize`. The temporary stream closes at
    // the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << stub << bytes.str();
}

std::string MakerScript(const std::string& product, const std::vector<std::string>& fastbootCommands) {
    // fastboot prints variables to stderr, hence the 2>&1 before grep. The next line tests `$?`,
    // the status of grep, so a different product stops the script before its first step.
    std::string text = "fastboot $* getvar product 2>&1 | grep \"^product: *" + product + "\"\n";
    text += "if [ $? -ne 0  ] ; then echo \"Missmatching image and device\"; exit 1; fi\n";
    for (const auto& command : fastbootCommands) text += "fastboot $* " + command + "\n";
    return text;
}

std::map<std::string, std::string> MakerScripts(
    const std::string& product, const std::vector<std::pair<std::string, std::string>>& partitionImages) {
    // Each script flashes every image but those of what its mode keeps.
    auto with = [&](const std::vector<std::string>& kept, std::vector<std::string> tail) {
        std::vector<std::string> commands;
        // Images keep the caller's order and the tail comes after them. With boot and userdata
        // images, the script that keeps userdata and storage flashes boot, erases cache and
        // reboots.
        for (const auto& [partition, image] : partitionImages)
            if (std::find(kept.begin(), kept.end(), partition) == kept.end())
                commands.push_back("flash " + partition + " `dirname $0`/images/" + image);
        commands.insert(commands.end(), tail.begin(), tail.end());
        return MakerScript(product, commands);
    };
    return {{"flash_all.sh", with({}, {"erase userdata", "erase storage", "reboot"})},
            {"flash_all_except_storage.sh", with({"storage"}, {"erase userdata", "reboot"})},
            {"flash_all_except_data_storage.sh", with({"userdata", "storage"}, {"erase cache", "reboot"})}};
}

std::string WriteLinePackage(const std::string& dir, const std::string& codename,
                             const std::map<std::string, std::string>& scripts,
                             const std::map<std::string, std::string>& images, bool rightMd5) {
    const std::string top = codename + "_images_JLB22.0_4.1_cn/";
    // The directory entries come before the files inside them.
    std::vector<ArchiveItem> items{{top, "", ArchiveItem::Type::Directory, ""},
                                   {top + "images/", "", ArchiveItem::Type::Directory, ""}};
    for (const auto& [name, text] : scripts) items.push_back({top + name, text});
    for (const auto& [name, bytes] : images) items.push_back({top + "images/" + name, bytes});
    // The final name contains the digest of the file, so the package is first written under a
    // working name.
    const std::string path = dir + "/package.tgz";
    WriteTgz(path, items);
    return RenameWithMd5(path, codename + "_images_JLB22.0_4.1_cn_", ".tgz", rightMd5);
}

std::string WriteCardPackage(const std::string& dir, const std::string& device, bool withBinary,
                             bool rightMd5) {
    std::vector<ArchiveItem> items{{"system/build.prop", "ro.product.device=aries\n"}};
    // Without this entry the zip is still well formed, but it has no update program.
    if (withBinary) items.push_back({"META-INF/com/google/android/update-binary", "#!/sbin/sh\n"});
    const std::string path = dir + "/package.zip";
    WriteZip(path, items);
    return RenameWithMd5(path, "miui_" + device + "_JLB22.0_", "_4.1.zip", rightMd5);
}

// Reads the whole file into memory in binary mode. A file that cannot be opened counts as empty
// and yields the digest of no bytes.
std::string FileMd5(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return Md5Hex(bytes.str());
}

std::string PartitionImage(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // Unsigned arithmetic wraps at 32 bits, which keeps the sequence the same on each run.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        // Takes the top byte because the low bits of such a generator repeat after short periods.
        // Seed 0 starts from x = 1, which becomes 0x41c67ea6, so the first byte is 0x41.
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

}  // namespace lanyue::test
