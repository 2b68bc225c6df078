#include "gui/download/progress_display.h"

#include <QLabel>
#include <QProgressBar>

#include "gui/download/download_session.h"
#include "gui/widgets/form.h"

namespace lanyue {
namespace {

template <class T>
T* Slot(QWidget* window, const char* name) {
    return FindControl<T>(window, name);  // a form without the control ends the program, naming it
}

void BindText(DownloadSession& session, QWidget* window, const char* name,
              void (DownloadSession::*signal)(const QString&)) {
    QObject::connect(&session, signal, Slot<QLabel>(window, name), &QLabel::setText);
}

}  // namespace

ProgressSlots ProgressSlots::All(const SessionDesign& design) {
    return {design.marker != Marker::None, true, design.fullTexts};
}

void BindProgressDisplay(DownloadSession& session, QWidget* window, ProgressSlots wanted) {
    BindText(session, window, "透明标签1", &DownloadSession::percentageChanged);
    QObject::connect(&session, &DownloadSession::barChanged, Slot<QProgressBar>(window, "进度条1"),
                     &QProgressBar::setValue);
    if (wanted.texts) {
        BindText(session, window, "标签1", &DownloadSession::sizeTextChanged);
        BindText(session, window, "标签2", &DownloadSession::downloadedTextChanged);
        BindText(session, window, "标签3", &DownloadSession::remainingTextChanged);
        BindText(session, window, "标签4", &DownloadSession::speedTextChanged);
        BindText(session, window, "标签6", &DownloadSession::remainingTimeTextChanged);
    }
    if (wanted.hiddenTexts) {
        BindText(session, window, "标签7", &DownloadSession::hiddenTotalChanged);
        BindText(session, window, "标签8", &DownloadSession::hiddenRemainingChanged);
    }
    if (wanted.marker) {
        QWidget* marker = Slot<QWidget>(window, "图片框1");
        QObject::connect(&session, &DownloadSession::markerMoved, marker, [marker](int left) {
            marker->move(left, marker->y());
            // Half outside the row at the start, it would show as a sliver.
            marker->setVisible(left >= 0);
        });
    }
}

}  // namespace lanyue
