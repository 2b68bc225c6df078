#pragma once

#include <QtCore/qnamespace.h>
#include <functional>

class QWidget;

namespace lanyue {

// How a window opens. Every window of the program opens through Host::OpenWindow with one of these.
struct WindowOpening {
    // The window is kept above this one's window, without `over` owning it: a download left
    // running must outlive the window that opened it.
    QWidget* over = nullptr;
    // Qt::NonModal: the call returns once the window is shown; otherwise it returns once the window
    // has closed or gone.
    Qt::WindowModality modality = Qt::ApplicationModal;
    // The window's first step (asking where to save, starting a download), run from the event
    // loop once the window is up.
    std::function<void()> opened;
};

// Opens `window` as `how` says, centred over `how.over` (or on the screen) unless it has placed
// itself. Closing deletes it unless its close handler keeps it (a download
// left running). Not QDialog::exec: a window that hides itself (to the tray, or while a child
// runs) stays modal, so only a close, a dialog's end or the window's end ends the wait.
void OpenWindow(QWidget* window, const WindowOpening& how);

}  // namespace lanyue
