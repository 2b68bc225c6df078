#pragma once

class QWidget;

namespace lanyue {

class Host;
struct AppState;
struct PhoneModel;

// Shows the model's ROM window modally and returns when it is gone. A window closed by its
// refresh button is opened afresh here, as often as the user asks.
void OpenModelRomWindow(Host& host, AppState& state, QWidget* mainWindow, const PhoneModel& model);

}  // namespace lanyue
