/*
 * Decides whether the running program's file may be replaced and where the self-deletion batch
 * file goes. ProgramFileFactsOf asks the file system; MayReplaceProgram judges those facts without
 * touching the disk, so its answer is only as recent as they are.
 */
#include "core/update/program_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string_view>

namespace lanyue {
namespace {

// Folders of the system, of package managers and of sandboxed bundles; /usr includes /usr/local.
constexpr std::array<std::string_view, 18> kManagedFolders = {
    "/usr", "/opt",  "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc",
    "/var", "/snap", "/nix", "/gnu",  "/app", "/boot",  "/proc",  "/sys",    "/dev"};

bool Under(const std::filesystem::path& path, std::string_view folder) {
    const std::string text = path.string();
    // The slash test makes whole folder names count: "/usr/bin/x" is under "/usr", "/usrdata/x" is
    // not. The size test keeps the index inside the text.
    return text.size() > folder.size() && text.compare(0, folder.size(), folder) == 0 &&
           text[folder.size()] == '/';
}

}  // namespace

bool MayReplaceProgram(const ProgramFileFacts& facts) {
    const std::filesystem::path path = std::filesystem::path(facts.path).lexically_normal();
    // The folder test below compares plain text, so a path that normalising would change, such as
    // "/home/../usr/bin/x", is refused first.
    if (!path.is_absolute() || !path.has_filename() || path.string() != facts.path) return false;
    if (!facts.regularFile || facts.ownerUid != facts.userUid) return false;
    for (std::string_view folder : kManagedFolders)
        if (Under(path, folder)) return false;
    return true;
}

ProgramFileFacts ProgramFileFactsOf(const std::string& path) {
    ProgramFileFacts facts;
    facts.userUid = ::getuid();
    std::error_code ec;
    // Resolving links first means that a link in the home folder leading into /usr is judged by
    // its target.
    facts.path = std::filesystem::canonical(path, ec).string();
    struct stat st {};
    // regularFile is still false here, so MayReplaceProgram refuses, even for root, whose uid
    // equals the default owner 0.
    if (ec || ::stat(facts.path.c_str(), &st) != 0) return facts;
    facts.regularFile = S_ISREG(st.st_mode);
    facts.ownerUid = st.st_uid;
    return facts;
}

std::string SelfDeletionBatchFolder(const std::string& programFolder, bool programFolderWritable,
                                    const std::string& dataFolder) {
    return programFolderWritable ? programFolder : dataFolder;
}

}  // namespace lanyue
