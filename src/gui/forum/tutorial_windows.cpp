/*
 * Builds a chooser window, whose buttons come from a table, and a player window that shows one
 * video page in a browser pane. A click on an enabled button carries its tutorial number to
 * OpenTutorial, which hides the chooser and hands a new player window to the host. The player
 * turns that number into a video id and navigates to the address made from it.
 */
#include "gui/forum/tutorial_windows.h"

#include <QGroupBox>
#include <QPushButton>

#include "core/config/endpoints.h"
#include "gui/forum/web_module.h"
#include "gui/host/host.h"
#include "gui/widgets/fit_caption.h"
#include "gui/widgets/form.h"

namespace lanyue {
namespace {

using K = ControlKind;

// Places are those in the window; the group boxes lie underneath.
struct ChoiceButton {
    const char* name;
    QRect place;
    const char* caption;
    int tutorial;  // 0: no tutorial, the button stays disabled
};
// The first four lie within 分组框1 and the last four within 分组框2. Tutorial numbers follow the order
// of kTutorialVideos, not of the buttons, so 按钮5 opens 4 and 按钮6 opens 3.
constexpr ChoiceButton kChoices[] = {
    {"按钮1", {24, 40, 80, 32}, "小米1/小米1S", 1},  {"按钮2", {112, 40, 112, 32}, "小米2/小米2S/2A", 2},
    {"按钮3", {232, 40, 80, 32}, "小米3", 0},        {"按钮4", {320, 40, 80, 32}, "红米手机", 0},
    {"按钮5", {24, 152, 80, 32}, "小米1/小米1S", 4}, {"按钮6", {112, 152, 112, 32}, "小米2/小米2S/2A", 3},
    {"按钮7", {232, 152, 80, 32}, "小米3", 0},       {"按钮8", {320, 152, 80, 32}, "红米手机", 0},
};

}  // namespace

VideoTutorialWindow::VideoTutorialWindow(WebModule& module, int tutorial, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), browser_(module.CreatePane(this)) {
    setObjectName("VideoTutorialWindow");
    setFixedSize(719, 480);
    QWidget* view = browser_->Widget();
    view->setObjectName("超文本浏览框1");
    view->setGeometry(0, 0, 720, 480);
    // Created after the browser's widget, the button is stacked above it. The frameless window has
    // no title bar, so this is its own means of closing.
    const FormRow close[] = {{"按钮1", K::Button, {624, 440, 96, 40}, "关闭窗口", ControlFlag::HandCursor}};
    const FormControls form = BuildForm(this, close);
    connect(form.Get<QPushButton>("按钮1"), &QPushButton::clicked, this, &QWidget::close);
    // Tutorials count from 1 and the array from 0, so tutorial 3 reads index 2. The number must be
    // 1 to 4; 0 would wrap to a huge index.
    const char* id = kTutorialVideos[static_cast<size_t>(tutorial - 1)];
    browser_->Navigate(QString::fromStdString(VideoPlayerAddress(ActiveEndpoints(), id)));
}

TutorialChoiceWindow::TutorialChoiceWindow(Host& host, WebModule& module, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), module_(module) {
    setObjectName("TutorialChoiceWindow");
    setWindowTitle(QStringLiteral("选择手机型号和刷机方式"));
    setFixedSize(427, 264);
    auto* card = new QGroupBox(QStringLiteral("卡刷视频教程"), this);
    card->setObjectName("分组框1");
    card->setGeometry(16, 8, 392, 100);
    auto* line = new QGroupBox(QStringLiteral("线刷视频教程"), this);
    line->setObjectName("分组框2");
    line->setGeometry(16, 120, 392, 96);
    // Made after the group boxes, the buttons are stacked above them and get the clicks.
    for (const ChoiceButton& choice : kChoices) {
        const FormRow item{choice.name, K::Button, choice.place, QString::fromUtf8(choice.caption),
                           ControlFlag::HandCursor};
        auto* button = static_cast<QPushButton*>(AddControl(this, item));
        FitCaption(button);
        // No tutorial was made for these models: the buttons stay disabled for good.
        if (choice.tutorial == 0) {
            button->setEnabled(false);
            continue;
        }
        connect(button, &QPushButton::clicked, this,
                [this, tutorial = choice.tutorial] { OpenTutorial(tutorial); });
    }
}

void TutorialChoiceWindow::OpenTutorial(int tutorial) {
    hide();
    host_.OpenWindow(new VideoTutorialWindow(module_, tutorial), {});
    // Placed right after OpenWindow, this relies on that call returning only once the player has
    // closed.
    show();
}

}  // namespace lanyue
