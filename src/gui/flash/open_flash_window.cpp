#include "gui/flash/open_flash_window.h"

#include <QScreen>
#include <algorithm>

#include "gui/flash/flash_window.h"
#include "gui/host/host.h"

namespace lanyue {

namespace {

// Centred over the window that opened it, kept on that window's screen.
void PlaceOver(QWidget* window, QWidget* over) {
    if (over == nullptr) return;
    const QRect opener = over->window()->frameGeometry();
    QRect placed(QPoint(0, 0), window->frameGeometry().size().expandedTo(window->size()));
    placed.moveCenter(opener.center());
    if (const QScreen* screen = over->window()->screen()) {
        const QRect room = screen->availableGeometry();
        placed.moveLeft(
            std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width())));
        placed.moveTop(
            std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height())));
    }
    window->move(placed.topLeft());
}

}  // namespace

void OpenFlashWindow(Host& host, const QString& packagePath, QWidget* over) {
    auto* window = new FlashWindow(host, packagePath, over);
    PlaceOver(window, over);
    host.OpenWindow(window, {});
}

}  // namespace lanyue
