#pragma once

#include <QObject>
#include <string>

class QLabel;
class QTimer;
class QWidget;

namespace lanyue {

struct ForumCredits;

// The forum credit strip along the main window's lower edge: avatar, user name, group and
// six credit counts, filled from the member credit page with the per-user cookie jar.
class ForumCreditsPanel : public QObject {
    Q_OBJECT
public:
    // Builds the strip's controls and its two timers (时钟11, 时钟12) on `window`.
    explicit ForumCreditsPanel(QWidget* window);

    // ForumCreditsLoad: reads the credit page off the UI thread and fills the strip; the
    // avatar follows. Does nothing while a load is under way.
    void Load();
    [[nodiscard]] bool Loading() const { return loading_ || avatarLoading_; }

    void WatchdogTick();  // 时钟11
    void ReloadTick();    // 时钟12

private:
    void Show(const ForumCredits& credits);

    QWidget* window_;
    QLabel* avatar_;    // 图片框4
    QLabel* userName_;  // 标签19
    QLabel* userGroup_;
    QLabel* credits_[6] = {};
    QTimer* watchdog_;  // 时钟11
    QTimer* reload_;    // 时钟12
    bool loading_ = false;
    bool filled_ = false;  // a load has replaced the placeholders
    bool avatarLoading_ = false;
};

}  // namespace lanyue
