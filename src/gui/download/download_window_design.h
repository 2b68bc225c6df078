#pragma once

#include <QSize>
#include <QString>
#include <optional>
#include <string>

#include "core/download/progress.h"
#include "core/stats/visit_ping.h"

namespace lanyue {

// Everything one download window is, declared in one place: every download window, the
// update's included, is a table of these values plus its target and what it does at the end.
// Each choice has one field; nothing is derived from another field behind the table's back.
struct DownloadWindowDesign {
    // The engine slot of the window (and the objectName of the windows without a save dialog).
    std::string name;
    QString caption = QStringLiteral("正在下载");
    QSize size;

    // What the form shows. The bar (进度条1) with its percentage (透明标签1) every download window
    // has; the progress display binds exactly what is declared here and builds nothing else.
    struct Shows {
        Marker marker = Marker::EndsAtBar;  // 图片框1 riding above the bar; None: no marker
        int markerWidth = 16;
        // 标签1 to 标签4 and 标签6: size, downloaded, remaining, speed, remaining time.
        bool figures = true;
        // 标签7 and 标签8: the total and remaining bytes, kept on the form and never shown.
        bool hiddenTexts = true;
        // 标签5, the status line, and the pause, resume and stop buttons (按钮2 to 按钮4). Without
        // them a failure's reason is a message box and a tip on the bar.
        bool controls = true;
        bool blink = true;  // the status line blinks (时钟3, 时钟4) until the download stops or fails
    } shows;

    // The download.
    int connections = 10;
    // When the file counts as complete.
    enum class Completion {
        Test,   // 时钟5 waits `completionDelayMs`, then 时钟6 holds once the engine has the whole file
        Ended,  // at once, when the engine reports the whole file; the form has no 时钟5 and 时钟6
    } completion = Completion::Test;
    int completionDelayMs = 2000;
    int resumeCompletionDelayMs = 5000;
    // 时钟2, the once-a-second texts, runs from the window's opening; otherwise from the start,
    // so that a text of the window's own ("正在获取下载地址") stays until then.
    bool textsFromOpening = true;

    // What the controls do.
    bool controlsWork = true;  // pause, resume and stop act; otherwise they are shown only
    enum class AfterClose {
        StopsTask,       // closing ends the task (a complete file is kept)
        LeavesRunning,   // the task goes on unseen; its end only removes the window
        FinishesUnseen,  // the task goes on unseen, and its completion still does the window's end
    } afterClose = AfterClose::StopsTask;

    // How the download starts.
    enum class Start {
        AfterChoice,    // asks where to save; a chosen path starts at once
        OnStartButton,  // asks where to save; the path waits for 开始下载
        AtOnce,         // no question: into the download folder at once
        AfterASecond,   // no question: 时钟7 starts it a second after opening
    } start = Start::AfterChoice;
    bool compact = false;  // the smaller save-dialog form of the fixed-target windows
    QString folderKind;    // the save dialog reopens where this kind was last saved; empty: never

    // What the end does in a window that saves without asking (the others say it in their
    // Completed(), the update window in its check of the file).
    enum class Finish {
        OpenFile,        // opens the file and closes
        CompleteWindow,  // hands the saved path on and offers DownloadCompleteWindow
    } finish = Finish::OpenFile;
    std::optional<VisitPingKind> ping;  // sent once, when the percentage first shows
};

}  // namespace lanyue
