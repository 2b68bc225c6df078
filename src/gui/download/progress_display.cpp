#include "gui/download/progress_display.h"

#include <QLabel>
#include <QProgressBar>

#include "gui/download/download_session.h"

namespace lanyue {
namespace {

void BindText(DownloadSession& session, QWidget* window, const char* name,
              void (DownloadSession::*signal)(const QString&)) {
    if (auto* label = window->findChild<QLabel*>(QString::fromUtf8(name)))
        QObject::connect(&session, signal, label, &QLabel::setText);
}

}  // namespace

void BindProgressDisplay(DownloadSession& session, QWidget* window) {
    BindText(session, window, "透明标签1", &DownloadSession::percentageChanged);
    BindText(session, window, "标签1", &DownloadSession::sizeTextChanged);
    BindText(session, window, "标签2", &DownloadSession::downloadedTextChanged);
    BindText(session, window, "标签3", &DownloadSession::remainingTextChanged);
    BindText(session, window, "标签4", &DownloadSession::speedTextChanged);
    BindText(session, window, "标签6", &DownloadSession::remainingTimeTextChanged);
    BindText(session, window, "标签7", &DownloadSession::hiddenTotalChanged);
    BindText(session, window, "标签8", &DownloadSession::hiddenRemainingChanged);
    if (auto* bar = window->findChild<QProgressBar*>(QStringLiteral("进度条1")))
        QObject::connect(&session, &DownloadSession::barChanged, bar, &QProgressBar::setValue);
    if (auto* marker = window->findChild<QWidget*>(QStringLiteral("图片框1"))) {
        QObject::connect(&session, &DownloadSession::markerMoved, marker, [marker](int left) {
            marker->move(left, marker->y());
            // Half outside the row at the start, it would show as a sliver.
            marker->setVisible(left >= 0);
        });
    }
}

}  // namespace lanyue
