#pragma once

#include <QString>

class QWidget;

namespace lanyue {

class Host;

// Shows the 刷机 window for `packagePath` over `over` (which may be null) and returns once it has
// closed.
void OpenFlashWindow(Host& host, const QString& packagePath, QWidget* over);

}  // namespace lanyue
