/*
 * Creates a flash window for the package and passes it to the host to open.
 */
#include "gui/flash/open_flash_window.h"

#include "gui/flash/flash_window.h"
#include "gui/host/host.h"

namespace lanyue {

void OpenFlashWindow(Host& host, const QString& packagePath, QWidget* over) {
    host.OpenWindow(new FlashWindow(host, packagePath, over), {.over = over});
}

}  // namespace lanyue
