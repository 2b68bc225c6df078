/*
 * Decides which rows a download form gets and connects the session's signals to the controls built
 * from them. Both functions read the same Shows flags, so a window that builds its form from
 * DeclaredRows() has to bind with the same design. After binding, the session's signals drive the
 * controls directly.
 */
#include "gui/download/progress_display.h"

#include <QLabel>
#include <QProgressBar>
#include <initializer_list>
#include <string_view>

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

// Compares the text of the names, not their pointers.
bool Named(const FormRow& row, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        if (name == row.name) return true;
    return false;
}

}  // namespace

// Keeps the table's order. From a table of 13 rows without a marker, such as the fixed-folder
// window's, controls = false drops four and leaves nine; hiddenTexts = false as well leaves seven.
std::vector<FormRow> DeclaredRows(std::span<const FormRow> table, const DownloadWindowDesign::Shows& shows) {
    std::vector<FormRow> rows;
    for (const FormRow& row : table) {
        if (shows.marker == Marker::None && Named(row, {"图片框1"})) continue;
        if (!shows.figures && Named(row, {"标签1", "标签2", "标签3", "标签4", "标签6"})) continue;
        if (!shows.hiddenTexts && Named(row, {"标签7", "标签8"})) continue;
        if (!shows.controls && Named(row, {"标签5", "按钮2", "按钮3", "按钮4"})) continue;
        rows.push_back(row);
    }
    return rows;
}

void BindProgressDisplay(DownloadSession& session, QWidget* window) {
    const DownloadWindowDesign::Shows& shows = session.Design().shows;
    BindText(session, window, "透明标签1", &DownloadSession::percentageChanged);
    QObject::connect(&session, &DownloadSession::barChanged, Slot<QProgressBar>(window, "进度条1"),
                     &QProgressBar::setValue);
    if (shows.figures) {
        BindText(session, window, "标签1", &DownloadSession::sizeTextChanged);
        BindText(session, window, "标签2", &DownloadSession::downloadedTextChanged);
        BindText(session, window, "标签3", &DownloadSession::remainingTextChanged);
        BindText(session, window, "标签4", &DownloadSession::speedTextChanged);
        BindText(session, window, "标签6", &DownloadSession::remainingTimeTextChanged);
    }
    if (shows.hiddenTexts) {
        BindText(session, window, "标签7", &DownloadSession::hiddenTotalChanged);
        BindText(session, window, "标签8", &DownloadSession::hiddenRemainingChanged);
    }
    if (shows.marker != Marker::None) {
        QWidget* marker = Slot<QWidget>(window, "图片框1");
        // The marker is the connection's context, so Qt drops the connection when the marker is
        // destroyed and the captured pointer is not used after that. Only x follows the progress;
        // y stays as it was. A left of -8 hides the marker, 0 shows it.
        QObject::connect(&session, &DownloadSession::markerMoved, marker, [marker](int left) {
            marker->move(left, marker->y());
            // Half outside the row at the start, it would show as a sliver.
            marker->setVisible(left >= 0);
        });
    }
}

}  // namespace lanyue
