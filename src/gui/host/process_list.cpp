#include "gui/host/process_list.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lanyue {
namespace {

// The owner of /proc/PID is the user the process runs as.
bool RunsAsThisUser(const QString& folder) {
    struct stat info {};
    return ::stat(folder.toLocal8Bit().constData(), &info) == 0 && info.st_uid == ::geteuid();
}

bool IsProcessFolder(const QString& name) {
    if (name.isEmpty()) return false;
    for (QChar c : name)
        if (!c.isDigit()) return false;
    return true;
}

QString ExeName(const QString& folder) {
    QString target = QFile::symLinkTarget(folder + "/exe");
    if (target.isEmpty()) return {};
    // a program file replaced while it runs keeps its old name with this mark
    static const QString kDeleted = QStringLiteral(" (deleted)");
    if (target.endsWith(kDeleted)) target.chop(kDeleted.size());
    return QFileInfo(target).fileName();
}

QString CommName(const QString& folder) {
    QFile comm(folder + "/comm");
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// Kernel threads (and zombies) have an empty command line.
bool HasCommandLine(const QString& folder) {
    QFile cmdline(folder + "/cmdline");
    return cmdline.open(QIODevice::ReadOnly) && !cmdline.read(1).isEmpty();
}

}  // namespace

QStringList RunningProcessNames() {
    QStringList names;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!IsProcessFolder(entry)) continue;
        QString folder = "/proc/" + entry;
        if (!RunsAsThisUser(folder)) continue;
        QString name = ExeName(folder);
        if (name.isEmpty()) {
            if (!HasCommandLine(folder)) continue;
            name = CommName(folder);
        }
        if (!name.isEmpty()) names << name;
    }
    return names;
}

}  // namespace lanyue
