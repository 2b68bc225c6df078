#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace lanyue {

class Host;
class PictureButton;
class WebModule;
class WebPane;

// The program's own browser for the phone forum: address bar, navigation buttons, the row of
// member shortcuts, the daily sign-in, the reminder poll and the offer of the standalone
// browser. 1051×779; its caption follows the page title.
class ForumBrowserWindow : public QWidget {
    Q_OBJECT
public:
    // `openBrowserEdition` opens the standalone browser's download window modally over the
    // given parent (按钮17 of this window); empty leaves that button without an action.
    ForumBrowserWindow(Host& host, WebModule& module, std::function<void(QWidget*)> openBrowserEdition,
                       QWidget* parent = nullptr);

    [[nodiscard]] WebPane& Browser() { return *browser_; }
    // A reminder poll or sign-in started by this window is under way.
    [[nodiscard]] bool Reading() const { return polling_ || signingIn_; }

    void TitleTick();       // 时钟2
    void ReminderPoll();    // 时钟1
    void OneClickSignIn();  // 图形按钮5
    void GoToTyped();       // 按钮9
    void AddressChanged();  // the browser starts a page
    void NewWindowRequested(const QString& requested);

private:
    void BuildControls();
    void GoTo(const std::string& address);

    Host& host_;
    WebModule& module_;
    std::function<void(QWidget*)> openBrowserEdition_;
    WebPane* browser_;       // 超文本浏览框1
    QLineEdit* addressBar_;  // 编辑框4
    QLabel* avatar_;         // 图片框1
    QLabel* reminderCount_;  // 透明标签1
    QStatusBar* statusBar_;  // 状态条1
    QTimer* pollTimer_;      // 时钟1
    QTimer* titleTimer_;     // 时钟2
    bool polling_ = false;
    bool signingIn_ = false;
};

}  // namespace lanyue
