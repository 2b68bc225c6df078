#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolBox;
class QVariantAnimation;

namespace lanyue {

class ForumCreditsPanel;
class Host;
class HoverNudge;
class LauncherWindow;
class PictureButton;
class PressLabel;
struct AppState;
struct InfoPage;
enum class TrayEvent;

// The hub: the row of model buttons, the update and link items, the notice line, the
// credit strip, the skin chooser. Hidden from creation until the launcher shows it.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(Host& host, AppState& state);
    ~MainWindow() override;

    Host& GetHost() { return host_; }
    AppState& GetState() { return state_; }
    LauncherWindow* Launcher() const { return launcher_.get(); }
    ForumCreditsPanel* CreditsPanel() const { return creditsPanel_; }

    // The created event: start sound, cover pictures, skin, caption, launcher, credit strip,
    // cover timer.
    void Start();

    // Window side of the information page: the start-up load, which becomes the state's page
    // (notice, version, link and its label), and the version label after a manual check.
    void ShowLoadedInfo(InfoPage page);
    void ShowRefreshedInfo();
    [[nodiscard]] QString LocalVersion() const;  // this program's version, shown in 标签30
    void ShowUpToDateLabel();                    // 标签5
    void ShowFromLauncher();

    // Timer ticks and control events.
    void CoverTimerTick();        // 时钟1
    void SignatureFlickerTick();  // 时钟3
    void MarqueeScroll();         // 时钟16
    void MarqueeRefresh();        // 时钟17
    void ManualUpdateCheck();     // 按钮5
    // A page read started by this window is under way.
    [[nodiscard]] bool Reading() const { return pendingReads_ > 0; }
    void UpdateUnlockTick();      // 时钟19
    void CopyPermanentLink();     // 标签2
    void LinkCopiedTick();        // 时钟21
    void UpToDateLabelPressed();  // 标签5
    void AboutPressed();          // 标签1
    void ContactPressed();        // 标签15, 图片框5
    void SkinChosen(int index);   // 组合框1
    void PlacementChanged(int placement);
    void OnTrayEvent(TrayEvent event);
    // The software menu: 按钮9 rolls it down and opens the software centre; 按钮6 and the
    // 18 s 时钟10 roll it up.
    void ExpandSoftwareMenu();    // 按钮9
    void CollapseSoftwareMenu();  // 按钮6
    void SoftwareMenuTick();      // 时钟10

signals:
    // A model control of the row was clicked: 0 小米1/1S, 1 小米2/2S, 2 小米2A, 3 小米3,
    // 4 红米（移动）, 5 红米（联通）, in the order of the phone model catalogue.
    void modelChosen(int model);
    // 按钮4 or 图片框1.
    void flashToolsChosen();
    // 按钮16 "刷机教程（视频）" and 按钮17 "小米论坛专用浏览器".
    void tutorialsChosen();
    void forumBrowserChosen();
    // 按钮9, after the menu has rolled down.
    void softwareCentreChosen();
    // An item of 卷帘式菜单1, by group and place in its group (the software menu's order).
    void softwareMenuItemChosen(int group, int item);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildModelRow();
    void BuildTopRows();
    void BuildNoticeStrip();
    void BuildTimers();
    void BuildSoftwareMenu();
    void CentreOnScreen();
    void ShowReloadedMarquee(std::string pageText);
    void CompareAfterManualCheck();

    Host& host_;
    AppState& state_;
    std::unique_ptr<LauncherWindow> launcher_;
    HoverNudge* nudge_;
    ForumCreditsPanel* creditsPanel_ = nullptr;  // 图片框4, 标签19, 标签20, 标签7 .. 标签12

    std::array<QWidget*, 7> rowPictures_{};
    std::array<QPushButton*, 7> rowButtons_{};

    QPushButton* updateButton_ = nullptr;        // 按钮5
    QPushButton* tutorialButton_ = nullptr;      // 按钮16
    QPushButton* forumBrowserButton_ = nullptr;  // 按钮17
    QToolBox* softwareMenu_ = nullptr;           // 卷帘式菜单1
    QComboBox* skinChooser_ = nullptr;           // 组合框1
    PressLabel* signatureLabel_ = nullptr;       // 标签1
    PressLabel* linkLabel_ = nullptr;            // 标签2
    PressLabel* upToDateLabel_ = nullptr;        // 标签5
    QLabel* noticeLabel_ = nullptr;              // 标签13
    QLabel* linkCopiedLabel_ = nullptr;          // 标签16
    QLabel* onlineVersionLabel_ = nullptr;       // 标签28
    QLabel* coverPicture_ = nullptr;             // 图片框6
    QLabel* coverStrip_ = nullptr;               // 图片框7

    QTimer* coverTimer_ = nullptr;         // 时钟1
    QTimer* flickerTimer_ = nullptr;       // 时钟3
    QTimer* scrollTimer_ = nullptr;        // 时钟16
    QTimer* reloadTimer_ = nullptr;        // 时钟17
    QTimer* updateUnlockTimer_ = nullptr;  // 时钟19
    QTimer* linkCopiedTimer_ = nullptr;    // 时钟21

    QPushButton* expandMenuButton_ = nullptr;    // 按钮9
    QPushButton* collapseMenuButton_ = nullptr;  // 按钮6
    QTimer* menuCollapseTimer_ = nullptr;        // 时钟10
    QVariantAnimation* menuRoll_ = nullptr;      // the menu's height while it rolls down

    int pendingReads_ = 0;
};

}  // namespace lanyue
