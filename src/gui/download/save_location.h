#pragma once

#include <QString>

namespace lanyue {

// A save-dialog answer counts as chosen only when it is an absolute path of this platform
// (the form of a local drive path); network share paths do not count.
[[nodiscard]] bool IsDrivePath(const QString& path);

// The last path component of a name taken from a page, never a folder, a drive or a step
// upwards.
[[nodiscard]] QString BareFileName(const QString& name);

// The folder of a saved file, ending in this platform's separator.
[[nodiscard]] QString FolderOf(const QString& path);

// Where save dialogs open: the user's download folder when it exists, else the home folder.
[[nodiscard]] QString DefaultSaveFolder();

// Where a save dialog of one kind of download ("packages", "tools") opens: the folder the last
// file of that kind was saved in, kept in the program's settings, while it still exists; else
// DefaultSaveFolder(). An empty kind remembers nothing.
[[nodiscard]] QString SaveFolderFor(const QString& kind);
void RememberSaveFolder(const QString& kind, const QString& savedPath);

// `path` ending in "." + `suffix` (in any case); the suffix is appended when it does not.
[[nodiscard]] QString WithSuffix(const QString& path, const QString& suffix);

// The default name a save dialog is offered: the name that will be written, so that the
// dialog's question about an existing file is asked about that file. A name without a dot is
// left as it is (the dialog adds the suffix itself); one with a dot ("MI2_3.9.27_update") gets
// the suffix here, as the dialog would take the dot for an extension.
[[nodiscard]] QString OfferedFileName(const QString& name, const QString& suffix);

}  // namespace lanyue
