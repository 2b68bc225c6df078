/*
 * Ties the controls and timers of the main window to what they do. Start prepares the still hidden
 * window and creates the launcher, which later calls back through ShowLoadedInfo and
 * ShowFromLauncher. The information page in state_ is the shared data: the start-up load, the
 * notice reload and the manual check write it, and the labels and update messages are filled from
 * it. Background results are put there by the callbacks, and pendingReads_ counts the reads this
 * window has begun. Minimising leads to the tray where there is one, and closing ends the program.
 */
#include "gui/shell/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QToolBox>
#include <string>

#include "core/config/endpoints.h"
#include "core/update/info_page.h"
#include "core/version.h"
#include "gui/forum/credits_panel.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/host/text_convert.h"
#include "gui/host/windows_colour.h"
#include "gui/look/resources_init.h"
#include "gui/look/skins.h"
#include "gui/shell/about_window.h"
#include "gui/shell/launcher_window.h"
#include "gui/update/info_page_reads.h"
#include "gui/update/marquee.h"
#include "gui/update/update_choice_window.h"
#include "gui/update/update_messages.h"
#include "gui/widgets/hover_nudge.h"
#include "gui/widgets/press_label.h"

namespace lanyue {
namespace {

const QString kCaption = QStringLiteral("澜岳--墨川出品，必属精品");

}  // namespace

MainWindow::MainWindow(Host& host, AppState& state)
    : QWidget(nullptr), host_(host), state_(state), nudge_(new HoverNudge(this)) {
    InitResources();
    setObjectName("MainWindow");
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(760, 422);
    move(50, 50);
    setWindowIcon(QIcon(":/pictures/lanyue.png"));

    // The Build calls come before the connections below, because the control and timer pointers
    // are null until then.
    BuildTopRows();
    BuildModelRow();
    creditsPanel_ = new ForumCreditsPanel(this);
    BuildNoticeStrip();
    BuildTimers();
    BuildSoftwareMenu();

    connect(coverTimer_, &QTimer::timeout, this, &MainWindow::CoverTimerTick);
    connect(flickerTimer_, &QTimer::timeout, this, &MainWindow::SignatureFlickerTick);
    connect(scrollTimer_, &QTimer::timeout, this, &MainWindow::MarqueeScroll);
    connect(reloadTimer_, &QTimer::timeout, this, &MainWindow::MarqueeRefresh);
    connect(updateUnlockTimer_, &QTimer::timeout, this, &MainWindow::UpdateUnlockTick);
    connect(linkCopiedTimer_, &QTimer::timeout, this, &MainWindow::LinkCopiedTick);
    connect(updateButton_, &QPushButton::clicked, this, &MainWindow::ManualUpdateCheck);
    connect(linkLabel_, &PressLabel::leftPressed, this, &MainWindow::CopyPermanentLink);
    connect(upToDateLabel_, &PressLabel::leftPressed, this, &MainWindow::UpToDateLabelPressed);
    connect(signatureLabel_, &PressLabel::leftPressed, this, &MainWindow::AboutPressed);
    // activated, not currentIndexChanged: putting the prompt back must not choose a skin
    connect(skinChooser_, &QComboBox::activated, this, &MainWindow::SkinChosen);
}

// Defined here, where LauncherWindow is a complete type: the unique_ptr member needs that to
// delete it.
MainWindow::~MainWindow() = default;

void MainWindow::Start() {
    host_.PlaySound(Sound::Start);
    coverPicture_->resize(760, 360);
    coverStrip_->resize(220, 40);
    softwareMenu_->resize(softwareMenu_->width(), 216);
    ApplySkin(kStartSkin);
    setWindowTitle(kCaption);
    // The launcher has no Qt parent, so this pointer owns it and it lives on after its window is
    // closed.
    launcher_ = std::make_unique<LauncherWindow>(*this);
    launcher_->Start();
    creditsPanel_->Load();
    coverTimer_->start(5000);
}

void MainWindow::ShowLoadedInfo(InfoPage page) {
    // Stored before anything is shown, because the version and the link below are read back from
    // state_.
    state_.infoPage = std::move(page);
    noticeLabel_->setText(ToQString(state_.infoPage.marquee));
    scrollTimer_->start(30);
    ShowRefreshedInfo();
    linkLabel_->setText(UpdateText::kLinkPrefix + state_.PermanentLink());
}

void MainWindow::ShowRefreshedInfo() {
    onlineVersionLabel_->setText(state_.OnlineVersion());
}

QString MainWindow::LocalVersion() const {
    return QString::fromUtf8(kProgramVersion);
}

void MainWindow::ShowUpToDateLabel() {
    upToDateLabel_->setText(UpdateText::kUpToDateLabel);
    upToDateLabel_->show();
}

void MainWindow::ShowFromLauncher() {
    show();
    raise();
    activateWindow();
}

void MainWindow::CoverTimerTick() {
    // Stopping at the first tick makes this a single event, five seconds after Start: one ping,
    // and the covers give way to the two buttons.
    coverTimer_->stop();
    SendVisitPing(VisitPingKind::ProgramStart);
    coverPicture_->hide();
    coverStrip_->hide();
    // they never show again: let their pictures go
    coverPicture_->clear();
    coverStrip_->clear();
    tutorialButton_->show();
    forumBrowserButton_->show();
}

void MainWindow::SignatureFlickerTick() {
    // The upper bound is exclusive, so values run from 9000 to 10000. In Windows colour order,
    // with red in the lowest byte, 9000 is 0x2328: red 0x28, green 0x23 and no blue.
    unsigned value = QRandomGenerator::global()->bounded(9000u, 10001u);
    // a widget's own sheet outranks the skin's label colour
    signatureLabel_->setStyleSheet("color: " + ReadableOnSkin(FromWindowsColour(value)).name() + ";");
}

void MainWindow::MarqueeScroll() {
    // Measured again on each tick, so the label's width follows the text whichever method set it
    // last.
    int width = MarqueeWidth(noticeLabel_->text());
    noticeLabel_->resize(width, noticeLabel_->height());
    noticeLabel_->move(NextMarqueeLeft(noticeLabel_->x(), width), noticeLabel_->y());
}

void MainWindow::MarqueeRefresh() {
    // A counter and not a flag, because a notice reload and a manual check can be under way
    // together.
    ++pendingReads_;
    ReadUpdatePageText(this, [this](std::string text) {
        --pendingReads_;
        ShowReloadedMarquee(std::move(text));
    });
}

// Replaces only the page's text and the notice cut from it; the other fields keep what the last
// full load brought.
void MainWindow::ShowReloadedMarquee(std::string pageText) {
    InfoPage& page = state_.infoPage;
    page.text = std::move(pageText);
    page.marquee = CutMarquee(page.text);
    QString text = ToQString(page.marquee);
    noticeLabel_->setText(text);
    noticeLabel_->resize(MarqueeWidth(text), noticeLabel_->height());
    // Starting a running timer again changes its interval: the notice moves every 30 ms after the
    // start-up load and every 20 ms after a reload.
    scrollTimer_->start(20);
}

void MainWindow::ManualUpdateCheck() {
    updateButton_->setEnabled(false);
    // The button comes back after ten seconds whether or not the read has ended, which limits how
    // often a check can be started.
    updateUnlockTimer_->start(10000);
    ++pendingReads_;
    ReadInBackground<InfoPage>(
        this,
        [] {
            InfoPage fresh;
            // Works on a page of its own, so the shared one stays untouched until the callback
            // below.
            RefreshUpdateInfo(fresh);
            return fresh;
        },
        [this](InfoPage fresh) {
            --pendingReads_;
            // the check's own load replaces all it reads, which is all but the marquee text
            fresh.marquee = std::move(state_.infoPage.marquee);
            // The notice had to be moved out first, since this line overwrites the page that held
            // it.
            state_.infoPage = std::move(fresh);
            CompareAfterManualCheck();
        });
}

// Expects the fresh page to be in state_ already. The order matters: nothing to offer and offline
// both return early, so only a real offer reaches the message and the choice window.
void MainWindow::CompareAfterManualCheck() {
    const InfoPage& page = state_.infoPage;
    ShowRefreshedInfo();
    const QString online = state_.OnlineVersion();
    const UpdateStanding standing = StandingOf(LocalVersion(), online);
    if (NothingToOffer(standing)) {
        host_.SlideNotice(UpdateText::kComeBackLater, 3000, SlideClose::Fade);
        return;
    }
    // An unread page leaves no version to offer: say that the network is missing, as the
    // start-up check does, instead of announcing an empty "new version".
    if (standing == UpdateStanding::Offline) {
        ShowOfflineNotice(host_);
        return;
    }
    host_.MessageBox(this, ManualUpdateMessage(UpdateLinesOf(page)), MessageFlags::YesNoInformation,
                     UpdateText::kTitle);
    host_.OpenWindow(new UpdateChoiceWindow(host_, state_, this), {.over = this});
}

void MainWindow::UpdateUnlockTick() {
    updateButton_->setEnabled(true);
    updateUnlockTimer_->stop();
}

void MainWindow::CopyPermanentLink() {
    // The link and the "copied" label take turns: this hides the one and shows the other, and
    // LinkCopiedTick swaps them back after two seconds.
    linkLabel_->hide();
    host_.SetClipboardText(state_.PermanentLink());
    linkCopiedLabel_->show();
    linkCopiedTimer_->start(2000);
}

void MainWindow::LinkCopiedTick() {
    linkCopiedTimer_->stop();
    linkCopiedLabel_->hide();
    linkLabel_->show();
}

void MainWindow::UpToDateLabelPressed() {
    host_.MessageBox(this, UpdateText::kComeBackLater, MessageFlags::Information, UpdateText::kNoticeTitle);
}

void MainWindow::AboutPressed() {
    signatureLabel_->setEnabled(false);
    host_.OpenWindow(new AboutWindow(LocalVersion(), this), {.over = this});
}

void MainWindow::ContactPressed() {
    host_.OpenAddress(QString::fromStdString(ActiveEndpoints().contactPage));
}

void MainWindow::SkinChosen(int index) {
    // Items 1 to kSkinCount carry the number of their skin, and item 0, the prompt, brings back
    // the start skin. Any other index, such as -1 for no item, leaves the skin as it is.
    if (index >= 1 && index <= kSkinCount) {
        ApplySkin(index);
    } else if (index == 0) {
        ApplySkin(kStartSkin);
    }
    skinChooser_->setCurrentIndex(0);
}

void MainWindow::PlacementChanged(int placement) {
    // 2 stands for minimised, the value changeEvent passes; other placements are ignored.
    if (placement != 2) return;
    host_.PlaySound(Sound::Click);
    // Without a tray there would be no way back to a hidden window: it stays minimised.
    if (!host_.TrayAvailable()) return;
    host_.SetTrayIcon(this, "已最小化到托盘", [this](TrayEvent event) { OnTrayEvent(event); });
    // Hidden only after the icon is set, since a click on that icon is what brings the window
    // back.
    hide();
}

void MainWindow::OnTrayEvent(TrayEvent event) {
    if (event != TrayEvent::Click) return;
    host_.RemoveTrayIcon(this);
    // The window was minimised when it was hidden, so a plain show would bring it back still
    // minimised.
    showNormal();
    CentreOnScreen();
    host_.PlaySound(Sound::Click);
    raise();
    activateWindow();
}

void MainWindow::CentreOnScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    QRect available = screen->availableGeometry();
    QRect frame = frameGeometry();
    // move places the frame's corner, so the frame's size is used, title bar included. With 1920
    // by 1040 available the centre is (959, 519), and a frame of 770 by 450 goes to (574, 294).
    move(available.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // handled once the state change is complete, so that hiding does not fight it
        QMetaObject::invokeMethod(
            this, [this] { PlacementChanged(2); }, Qt::QueuedConnection);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closing this window ends the whole program, even if other windows are still open.
    host_.Exit(0);
}

}  // namespace lanyue
