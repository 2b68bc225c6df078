#pragma once

namespace lanyue {

class MainWindow;

// Connects the main window's navigation entries to the windows they open.
void ConnectNavigation(MainWindow& window);

}  // namespace lanyue
