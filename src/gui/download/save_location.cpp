#include "gui/download/save_location.h"

#include <QDir>
#include <QFileInfo>

namespace lanyue {

bool IsDrivePath(const QString& path) {
    if (path.startsWith(QStringLiteral("//")) || path.startsWith(QStringLiteral("\\\\"))) return false;
    return QDir::isAbsolutePath(path);
}

QString BareFileName(const QString& name) {
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString bare = name.mid(cut + 1);
    if (bare == QStringLiteral(".") || bare == QStringLiteral("..")) return {};
    return bare;
}

QString FolderOf(const QString& path) {
    QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder;
}

}  // namespace lanyue
