/*
 * Puts a web pane under a form of picture buttons and turns clicks into page addresses for it. The
 * constructor sizes the window, builds the controls, hooks up the pane's callbacks and two timers,
 * and then loads the first page. Nearly all navigation goes through GoTo, while a fast timer
 * copies the pane's title and status text into the window and a slow one fetches reminders.
 * Reminder and sign-in requests run in the background, each behind its own flag, and their
 * handlers update the controls and pass cookies on to the web module.
 */
#include "gui/forum/forum_browser_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <utility>

#include "core/forum/forum_addresses.h"
#include "core/forum/forum_credits.h"
#include "core/forum/reminder.h"
#include "core/forum/sign_in.h"
#include "gui/forum/forum_pictures.h"
#include "gui/forum/web_module.h"
#include "gui/forum/web_module_loader.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/host/text_convert.h"
#include "gui/widgets/form.h"
#include "gui/widgets/picture_button.h"

namespace lanyue {
namespace {

using K = ControlKind;
using ControlFlag::HandCursor;
using ControlFlag::Hidden;
using ControlFlag::Transparent;

const QString kCaptionSuffix = QStringLiteral("   【墨川出品】");
// The pane starts at y = 88, so it ends at 88 + 624 = 712 whatever the window's height.
constexpr int kBrowserHeight = 624;

// Each row gives a control's name, kind, x, y, width and height, then its text and flags. The
// address field, for example, runs from 264 to 264 + 616 = 880, where its button begins.
// BuildControls finds the controls by these names, so a renamed row must be renamed there and in
// the face tables as well.
const FormRow kControls[] = {
    {"图形按钮13", K::PictureButton, {8, 0, 29, 30}, {}, HandCursor},
    {"图形按钮17", K::PictureButton, {64, 0, 27, 26}, {}, HandCursor},
    {"图形按钮15", K::PictureButton, {120, 0, 27, 30}, {}, HandCursor},
    {"图形按钮18", K::PictureButton, {8, 48, 27, 26}, {}, HandCursor},
    {"图形按钮16", K::PictureButton, {120, 48, 27, 26}, {}, HandCursor},
    {"图片框1", K::Label, {64, 48, 24, 24}},
    {"标签2", K::Label, {176, 0, 40, 24}, "地址："},
    {"编辑框4", K::LineEdit, {264, 0, 616, 20}},
    {"按钮9", K::Button, {880, 0, 72, 24}, "转到网址", HandCursor},
    {"图形按钮10", K::PictureButton, {168, 24, 65, 65}, {}, HandCursor},
    {"图形按钮1", K::PictureButton, {248, 24, 65, 65}, {}, HandCursor},
    {"图形按钮2", K::PictureButton, {328, 24, 65, 65}, {}, HandCursor},
    {"图形按钮3", K::PictureButton, {408, 24, 65, 65}, {}, HandCursor},
    {"图形按钮4", K::PictureButton, {488, 24, 65, 65}, {}, HandCursor},
    {"图形按钮5", K::PictureButton, {568, 24, 65, 65}, {}, HandCursor},
    {"图形按钮9", K::PictureButton, {648, 24, 65, 65}, {}, HandCursor},
    {"图形按钮8", K::PictureButton, {728, 24, 65, 65}, {}, HandCursor},
    {"图形按钮7", K::PictureButton, {808, 24, 65, 65}, {}, HandCursor},
    {"图形按钮6", K::PictureButton, {888, 24, 65, 65}, {}, HandCursor},
    {"图形按钮12", K::PictureButton, {968, 24, 52, 23}, {}, HandCursor},
    {"图形按钮11", K::PictureButton, {968, 24, 52, 23}, {}, HandCursor | Hidden},
    {"图形按钮14", K::PictureButton, {968, 64, 52, 22}, {}, HandCursor},
};

// Controls that sit on the browser's top edge, built after it so that they stay in front.
const FormRow kOverBrowser[] = {
    {"透明标签1", K::Label, {912, 88, 16, 16}, {}, Transparent},
    {"按钮17", K::Button, {568, 88, 128, 24}, "下载独立版浏览器", HandCursor},
};

// Pairs a picture button with the caption drawn into its picture. Between them the two tables
// below cover every picture button in kControls, so a new button needs a row in one of them to get
// a face.
struct Face {
    const char* control;
    const char* caption;
};
constexpr Face kNavigationFaces[] = {{"图形按钮13", "后退"}, {"图形按钮17", "刷新"}, {"图形按钮15", "前进"},
                                     {"图形按钮18", "首页"}, {"图形按钮16", "停止"}, {"图形按钮12", "在线"},
                                     {"图形按钮11", "隐身"}, {"图形按钮14", "通知"}};
constexpr Face kShortcutFaces[] = {{"图形按钮10", "我的\n主页"}, {"图形按钮1", "新短\n消息"},
                                   {"图形按钮2", "我的\n好友"},  {"图形按钮3", "论坛\n任务"},
                                   {"图形按钮4", "我的\n帖子"},  {"图形按钮5", "一键\n签到"},
                                   {"图形按钮9", "我的\n道具"},  {"图形按钮8", "我的\n收藏"},
                                   {"图形按钮7", "我的\n积分"},  {"图形按钮6", "排行\n榜"}};

// Carries both results of one poll from the background read to its handler as a single value.
struct ReminderAnswer {
    ReminderReading reading;
    std::string avatar;
};

}  // namespace

ForumBrowserWindow::ForumBrowserWindow(Host& host, WebModule& module,
                                       std::function<void(QWidget*)> openBrowserEdition, QWidget* parent)
    : QWidget(parent, Qt::Window),
      host_(host),
      module_(module),
      openBrowserEdition_(std::move(openBrowserEdition)),
      browser_(module.CreatePane(this)) {
    setObjectName("ForumBrowserWindow");
    // The designed size, or the screen's room where the screen is smaller (a 1366 x 768 laptop).
    resize(QSize(1051, 779).boundedTo(screen()->availableGeometry().size()));
    // Comes after the resize, because the status bar is placed from the window's current height
    // and width.
    BuildControls();

    // The callbacks are set before the first GoTo below, so the first load already fills the
    // address field.
    browser_->onLoadStarted = [this] { AddressChanged(); };
    browser_->onNewWindowRequested = [this](const QString& requested) { NewWindowRequested(requested); };
    pollTimer_ = AddFormTimer(this, "时钟1", 10000);
    titleTimer_ = AddFormTimer(this, "时钟2", 100);
    connect(pollTimer_, &QTimer::timeout, this, &ForumBrowserWindow::ReminderPoll);
    connect(titleTimer_, &QTimer::timeout, this, &ForumBrowserWindow::TitleTick);

    GoTo(ForumBoardRoot());
}

void ForumBrowserWindow::BuildControls() {
    const FormControls form = BuildForm(this, kControls);
    QWidget* view = browser_->Widget();
    view->setObjectName("超文本浏览框1");
    view->setGeometry(0, 88, 1024, kBrowserHeight);
    const FormControls over = BuildForm(this, kOverBrowser);

    addressBar_ = form.Get<QLineEdit>("编辑框4");
    avatar_ = form.Get<QLabel>("图片框1");
    avatar_->setScaledContents(true);
    reminderCount_ = over.Get<QLabel>("透明标签1");
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName("状态条1");
    statusBar_->setSizeGripEnabled(false);
    // At the full height of 779 the bar sits at y = 757; TitleTick moves it when the window's size
    // changes.
    statusBar_->setGeometry(0, height() - 22, width(), 22);

    for (const Face& face : kNavigationFaces) {
        auto* button = form.Get<PictureButton>(face.control);
        button->SetPicture(
            ForumTile(button->width(), button->height(), face.caption, QColor(0x3a, 0x7b, 0xd5)));
    }
    for (const Face& face : kShortcutFaces) {
        auto* button = form.Get<PictureButton>(face.control);
        button->SetPicture(
            ForumTile(button->width(), button->height(), face.caption, QColor(0xf5, 0x7c, 0x1f)));
    }

    // The shortcuts act when the mouse button goes down; the sign-in when it is clicked.
    for (const ForumShortcut& shortcut : kForumShortcuts) {
        // The temporary string gives Get a null-terminated name and lives until that call returns.
        // The lambda below copies the shortcut, so it doesn't depend on the loop variable.
        auto* button = form.Get<PictureButton>(std::string(shortcut.control).c_str());
        connect(button, &QAbstractButton::pressed, this,
                [this, shortcut] { GoTo(ForumAddress(shortcut.host, shortcut.path)); });
    }
    connect(form.Get<PictureButton>("图形按钮5"), &QAbstractButton::clicked, this,
            &ForumBrowserWindow::OneClickSignIn);

    auto* online = form.Get<PictureButton>("图形按钮12");
    auto* hidden = form.Get<PictureButton>("图形按钮11");
    // The two status buttons share one rectangle and exactly one of them is visible, starting with
    // 图形按钮12. A click swaps them at once, without waiting for the page, and both directions load
    // the same switch address.
    auto toggle = [this](QWidget* self, QWidget* other) {
        self->hide();
        other->show();
        GoTo(ForumAddress(ForumHost::Member, forum_path::kSwitchStatus));
    };
    connect(online, &QAbstractButton::clicked, this, [=] { toggle(online, hidden); });
    connect(hidden, &QAbstractButton::clicked, this, [=] { toggle(hidden, online); });
    connect(form.Get<PictureButton>("图形按钮14"), &QAbstractButton::clicked, this,
            [this] { GoTo(ForumAddress(ForumHost::Member, forum_path::kNotices)); });
    connect(form.Get<PictureButton>("图形按钮18"), &QAbstractButton::clicked, this,
            [this] { GoTo(ForumBoardHostName()); });
    connect(form.Get<PictureButton>("图形按钮13"), &QAbstractButton::clicked, this,
            [this] { browser_->Back(); });
    connect(form.Get<PictureButton>("图形按钮15"), &QAbstractButton::clicked, this,
            [this] { browser_->Forward(); });
    connect(form.Get<PictureButton>("图形按钮17"), &QAbstractButton::clicked, this,
            [this] { browser_->Reload(); });
    connect(form.Get<PictureButton>("图形按钮16"), &QAbstractButton::clicked, this,
            [this] { browser_->Stop(); });
    connect(form.Get<QPushButton>("按钮9"), &QPushButton::clicked, this, &ForumBrowserWindow::GoToTyped);
    connect(over.Get<QPushButton>("按钮17"), &QPushButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (openBrowserEdition_) openBrowserEdition_(this);
    });
}

void ForumBrowserWindow::GoTo(const std::string& address) {
    browser_->Navigate(QString::fromStdString(address));
}

// The text goes to the pane just as typed; nothing is trimmed or completed here.
void ForumBrowserWindow::GoToTyped() {
    browser_->Navigate(addressBar_->text());
}

// Runs at the start of each load, so text typed but not yet sent is replaced by the pane's
// address.
void ForumBrowserWindow::AddressChanged() {
    addressBar_->setText(browser_->Address());
}

// No second window is opened: the requested page replaces the current one in the same pane.
void ForumBrowserWindow::NewWindowRequested(const QString& requested) {
    // The link under the mouse is the one that asked; a script's window.open has none, and
    // then its own address is the one to show.
    const QString hovered = browser_->StatusText();
    browser_->Navigate(hovered.isEmpty() ? requested : hovered);
}

// Besides the title and status text this tick does the layout: the pane takes the window's width
// but keeps its fixed height, and the status bar goes back to the lower edge. A resize therefore
// shows its effect with the next tick, up to about 100 ms later.
void ForumBrowserWindow::TitleTick() {
    browser_->Widget()->resize(width(), kBrowserHeight);
    setWindowTitle(browser_->Title() + kCaptionSuffix);
    statusBar_->setGeometry(0, height() - statusBar_->height(), width(), statusBar_->height());
    statusBar_->showMessage(browser_->StatusText());
}

void ForumBrowserWindow::ReminderPoll() {
    // A stalled forum must not pile up one read per tick.
    if (polling_) return;
    // Cleared only in the handler below. If a read takes 35 seconds, the ticks 10, 20 and 30
    // seconds after it began return at once. The avatar is fetched second because its path comes
    // from the reminder reading.
    polling_ = true;
    ReadInBackground<ReminderAnswer>(
        this,
        [] {
            ReminderAnswer answer;
            answer.reading = FetchReminder();
            answer.avatar = FetchForumAvatar(answer.reading.avatarPath);
            return answer;
        },
        [this](ReminderAnswer answer) {
            polling_ = false;
            reminderCount_->setText(ToQString(ReminderCountText(answer.reading)));
            avatar_->setPixmap(PictureFromBytes(answer.avatar));
            AddJarCookiesToBrowser(module_);
        });
}

void ForumBrowserWindow::OneClickSignIn() {
    if (signingIn_) return;
    signingIn_ = true;
    // The lanyue:: prefix is needed: inside this class the bare name would find this member
    // function instead of the free one that does the request.
    ReadInBackground<SignInResult>(
        this, [] { return lanyue::OneClickSignIn(); },
        [this](SignInResult result) {
            // Cleared before the early return below, so a result without a message still leaves
            // the button usable.
            signingIn_ = false;
            AddJarCookiesToBrowser(module_);
            // A result without a message ends here, so openLoginPage takes effect only together
            // with showMessage, after the message box call.
            if (!result.showMessage) return;
            host_.MessageBox(this, ToQString(result.text), MessageFlags::Ok, ToQString(SignInMessageTitle()));
            if (result.openLoginPage) GoTo(ForumAddress(ForumHost::Board, forum_path::kLoginPage));
        });
}

}  // namespace lanyue
