#include "gui/flash/open_flash_window.h"

#include "gui/flash/flash_window.h"
#include "gui/host/run_modal.h"

namespace lanyue {

void OpenFlashWindow(Host& host, const QString& packagePath, QWidget* over) {
    RunModal(new FlashWindow(host, packagePath, over));
}

}  // namespace lanyue
