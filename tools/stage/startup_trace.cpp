/*
 * Reports the window's first show through an event filter that the window owns and that removes
 * itself afterwards.
 */
#include "startup_trace.h"

#include <QEvent>
#include <cstdio>

#include "gui/shell/main_window.h"

namespace lanyue {

void StartupTrace::Attach(MainWindow& window) {
    window.installEventFilter(new StartupTrace(&window));
}

bool StartupTrace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        std::printf("main-window-shown\n");
        // Piped output is buffered, so a waiting reader needs the flush.
        std::fflush(stdout);
        watched->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lanyue
