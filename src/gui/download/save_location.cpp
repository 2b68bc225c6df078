/*
 * Works out where a download is saved and under what name. The folder last used for a kind of
 * download is read from and written to QSettings under one key per kind, with the download or home
 * folder as fallback.
 */
#include "gui/download/save_location.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "core/text/file_names.h"
#include "gui/host/text_convert.h"

namespace lanyue {

bool IsDrivePath(const QString& path) {
    // Tested first because QDir counts a path such as //server/share as absolute.
    if (path.startsWith(QStringLiteral("//")) || path.startsWith(QStringLiteral("\\\\"))) return false;
    return QDir::isAbsolutePath(path);
}

QString BareFileName(const QString& name) {
    return ToQString(BareFileName(FromQString(name)));
}

QString FolderOf(const QString& path) {
    QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // A root folder already ends in a separator and must not get a second one.
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder;
}

QString DefaultSaveFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) return QFileInfo(downloads).absoluteFilePath();
    return QDir::homePath();
}

QString WithSuffix(const QString& path, const QString& suffix) {
    // With the suffix "zip", "a.ZIP" stays as it is and "a" becomes "a.zip".
    if (suffix.isEmpty() || path.endsWith(u'.' + suffix, Qt::CaseInsensitive)) return path;
    return path + u'.' + suffix;
}

QString OfferedFileName(const QString& name, const QString& suffix) {
    if (name.isEmpty() || !name.contains(u'.')) return name;
    return WithSuffix(name, suffix);
}

namespace {
QString SaveFolderKey(const QString& kind) {
    return QStringLiteral("saveFolders/") + kind;
}
}  // namespace

QString SaveFolderFor(const QString& kind) {
    if (!kind.isEmpty()) {
        const QString folder = QSettings("lanyue", "lanyue").value(SaveFolderKey(kind)).toString();
        // A relative value would be resolved against the working directory, so it is not used.
        if (!folder.isEmpty() && QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir()) return folder;
    }
    return DefaultSaveFolder();
}

void RememberSaveFolder(const QString& kind, const QString& savedPath) {
    if (kind.isEmpty()) return;
    // Drops the file name: /home/u/dl/a.zip is kept as /home/u/dl.
    QSettings("lanyue", "lanyue").setValue(SaveFolderKey(kind), QFileInfo(savedPath).absolutePath());
}

}  // namespace lanyue
