#pragma once

#include <string>

namespace lanyue {

// What the self-replacement needs to know about the running program's file.
struct ProgramFileFacts {
    std::string path;  // absolute, symbolic links resolved
    bool regularFile = false;
    unsigned ownerUid = 0;
    unsigned userUid = 0;  // the user the program runs as
};

// Whether an update may delete the old program file: a regular file the user owns, outside the
// folders the system's package manager looks after. A packaged install is never touched.
[[nodiscard]] bool MayReplaceProgram(const ProgramFileFacts& facts);

// The facts of the file at `path` as the system reports them now, for the current user.
[[nodiscard]] ProgramFileFacts ProgramFileFactsOf(const std::string& path);

// Where the self-deletion batch file goes: the program's folder when the user may write there,
// otherwise the program's data folder.
[[nodiscard]] std::string SelfDeletionBatchFolder(const std::string& programFolder,
                                                  bool programFolderWritable, const std::string& dataFolder);

}  // namespace lanyue
