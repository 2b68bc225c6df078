#pragma once

#include <QDialog>

class QPushButton;
class QTimer;

namespace lanyue {

class Host;
struct AppState;

// Offers the three ways to the new version. Every way out of it ends the program.
class UpdateChoiceWindow : public QDialog {
    Q_OBJECT
public:
    UpdateChoiceWindow(Host& host, AppState& state, QWidget* parent);

    void AutoUpdateClicked();  // 按钮1
    void OpenPageClicked();    // 按钮2
    void CopyLinkClicked();    // 按钮3
    void CopyUnlockTick();     // 时钟1

    void done(int result) override;

private:
    Host& host_;
    AppState& state_;
    QTimer* copyUnlockTimer_;
    QPushButton* openPageButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
};

}  // namespace lanyue
