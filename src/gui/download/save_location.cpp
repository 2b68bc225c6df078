#include "gui/download/save_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/text/file_names.h"
#include "gui/host/text_convert.h"

namespace lanyue {

bool IsDrivePath(const QString& path) {
    if (path.startsWith(QStringLiteral("//")) || path.startsWith(QStringLiteral("\\\\"))) return false;
    return QDir::isAbsolutePath(path);
}

QString BareFileName(const QString& name) {
    return ToQString(BareFileName(FromQString(name)));
}

QString FolderOf(const QString& path) {
    QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder;
}

QString DefaultSaveFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) return QFileInfo(downloads).absoluteFilePath();
    return QDir::homePath();
}

QString WithSuffix(const QString& path, const QString& suffix) {
    if (suffix.isEmpty() || path.endsWith(u'.' + suffix, Qt::CaseInsensitive)) return path;
    return path + u'.' + suffix;
}

}  // namespace lanyue
