// The controls of the main window at their design places.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolBox>

#include "core/version.h"
#include "gui/look/pictures.h"
#include "gui/look/skins.h"
#include "gui/shell/main_window.h"
#include "gui/widgets/form.h"
#include "gui/widgets/hover_nudge.h"
#include "gui/widgets/picture_button.h"
#include "gui/widgets/press_label.h"

namespace lanyue {
namespace {

using K = ControlKind;
using ControlFlag::HandCursor;
using ControlFlag::Hidden;

// The picture row ends at 84 + 132 = 216, which leaves a 6 pixel gap above the buttons at 222. A
// change to one of these numbers needs the others checked.
constexpr int kPictureTop = 84;
constexpr int kPictureSize[] = {88, 132};
constexpr int kButtonTop = 222;
constexpr int kButtonHeight = 30;

// The row of model entries, in the order of the phone model catalogue, then the tools entry.
struct RowEntry {
    // The name strings in an entry serve twice: BuildForm creates the controls under them, and
    // BuildModelRow looks the controls up by the same strings.
    const char* picture;
    bool pictureButton;  // 图形按钮 (clicked) or 图片框 (left press)
    const char* button;
    const char* caption;
    const char* image;
    // The left edge at which both the picture and its button are built. The nudge gets it together
    // with hoverLeft, which is 2 pixels less in each entry, as in 24 and 22.
    int restLeft;
    int hoverLeft;
    const char* timer;
};

// The position in this table is the number sent out with modelChosen, and ConnectNavigation uses
// it as an index into PhoneModels(). Reordering entries here without the catalogue would open the
// wrong model. The control names do not follow the order: 按钮15 belongs to index 3.
constexpr RowEntry kRow[7] = {
    {"图形按钮3", true, "按钮1", "小米1/小米1S", ":/pictures/phone_mi1.png", 24, 22, "时钟5"},
    {"图形按钮2", true, "按钮2", "小米2/小米2S", ":/pictures/phone_mi2.png", 136, 134, "时钟6"},
    {"图形按钮4", true, "按钮3", "小米2A", ":/pictures/phone_mi2a.png", 240, 238, "时钟7"},
    {"图形按钮6", true, "按钮15", "小米3", ":/pictures/phone_mi3.png", 344, 342, "时钟18"},
    {"图片框3", false, "按钮7", "红米（移动）", ":/pictures/phone_redmi_cm.png", 448, 446, "时钟8"},
    {"图片框8", false, "按钮18", "红米（联通）", ":/pictures/phone_redmi_cu.png", 552, 550, "时钟20"},
    {"图片框1", false, "按钮4", "刷机工具下载", ":/pictures/tools.png", 656, 654, "时钟9"},
};
// Must stay the index of the tools entry in kRow. An entry inserted before it moves this number
// too, as well as the array size and the loop bound of 7.
constexpr int kFlashToolsEntry = 6;

}  // namespace

// Builds each entry as a pair of controls, gives both the same action and registers the pair with
// nudge_, which must therefore exist before this runs.
void MainWindow::BuildModelRow() {
    for (int i = 0; i < 7; ++i) {
        const RowEntry& e = kRow[i];
        const FormRow pairSpecs[] = {
            {e.picture,
             e.pictureButton ? K::PictureButton : K::PressLabel,
             {e.restLeft, kPictureTop, kPictureSize[0], kPictureSize[1]},
             {},
             HandCursor},
            {e.button,
             K::Button,
             {e.restLeft, kButtonTop, kPictureSize[0], kButtonHeight},
             QString::fromUtf8(e.caption),
             HandCursor},
        };
        const FormControls pair = BuildForm(this, pairSpecs);
        // The index is captured by value, so each entry keeps its own number after the loop has
        // moved on. Indexes 0 to 5 report a model, 6 reports the tools.
        auto chosen = [this, i] {
            if (i == kFlashToolsEntry) {
                emit flashToolsChosen();
            } else {
                emit modelChosen(i);
            }
        };
        QWidget* picture = pair.Get(e.picture);
        // The cast gives null for a control that is not a PictureButton, so the branch follows the
        // class that was really built. The two classes take their picture through different calls
        // and report through different signals.
        if (auto* button = qobject_cast<PictureButton*>(picture)) {
            button->SetPicture(QPixmap(e.image));
            connect(button, &QAbstractButton::clicked, this, chosen);
        } else {
            auto* box = qobject_cast<PressLabel*>(picture);
            box->setPixmap(QPixmap(e.image));
            connect(box, &PressLabel::leftPressed, this, chosen);
        }
        QPushButton* button = pair.Get<QPushButton>(e.button);
        connect(button, &QPushButton::clicked, this, chosen);
        rowPictures_[i] = picture;
        rowButtons_[i] = button;
        nudge_->Add(picture, button, e.restLeft, e.hoverLeft, AddFormTimer(this, e.timer, 100));
    }
}

// Builds the controls above the model row and keeps pointers to those used later. 按钮9, 按钮6 and 按钮8
// are not kept: BuildSoftwareMenu and ConnectNavigation find them by name, so renaming them here
// breaks those lookups.
void MainWindow::BuildTopRows() {
    // Two pairs share one place and start with one partner hidden: 标签2 with 标签16, and 按钮9 with
    // 按钮6. The roll-down menu starts at 72, exactly where that button pair ends (40 + 32).
    const FormRow controls[] = {
        {"标签1", K::PressLabel, {16, 8, 150, 24}, "本软件由【墨川】编译", HandCursor},
        {"标签4", K::Label, {184, 8, 52, 24}, "软件版本"},
        {"标签30", K::Label, {238, 8, 52, 24}, kProgramVersion},
        {"标签5", K::PressLabel, {292, 8, 84, 24}, {}, HandCursor | Hidden},
        {"按钮5", K::Button, {392, 5, 104, 30}, "点击手动更新", HandCursor},
        {"组合框1", K::ComboBox, {624, 7, 128, 26}},
        {"按钮8", K::Button, {24, 42, 152, 32}, "论坛附件（下载器）", HandCursor},
        {"标签2", K::PressLabel, {192, 46, 416, 24}, {}, HandCursor},
        {"标签16", K::Label, {192, 46, 416, 24}, "网址已复制到剪切板", Hidden},
        {"按钮9", K::Button, {624, 40, 128, 32}, "展开必备软件", HandCursor},
        {"按钮6", K::Button, {624, 40, 128, 32}, "收起必备软件", HandCursor | Hidden},
        {"卷帘式菜单1", K::ToolBox, {624, 72, 128, 200}, {}, Hidden},
        {"标签28", K::Label, {0, 0, 96, 24}, "网络版本显示器", Hidden},
        {"标签3",
         K::Label,
         {776, 8, 900, 24},
         "本软件ROM与官方同步，官方公布后，软件会提示更新，更多功能正在开发中，请等待"},
    };
    const FormControls form = BuildForm(this, controls);
    signatureLabel_ = form.Get<PressLabel>("标签1");
    upToDateLabel_ = form.Get<PressLabel>("标签5");
    updateButton_ = form.Get<QPushButton>("按钮5");
    skinChooser_ = form.Get<QComboBox>("组合框1");
    // Filling an empty QComboBox selects its first item and emits currentIndexChanged, so a
    // handler connected before this line would already run here.
    skinChooser_->addItems(SkinItems());
    skinChooser_->setMaxVisibleItems(16);
    linkLabel_ = form.Get<PressLabel>("标签2");
    linkLabel_->setProperty("skinRole", "link");
    linkCopiedLabel_ = form.Get<QLabel>("标签16");
    softwareMenu_ = form.Get<QToolBox>("卷帘式菜单1");
    onlineVersionLabel_ = form.Get<QLabel>("标签28");
}

void MainWindow::BuildNoticeStrip() {
    // The two covers match what lies in their area. 图片框6 ends at 360, where the strip begins, and
    // 图片框7 spans 24 to 264 across and 384 to 424 down, which encloses both hidden buttons (24 to
    // 134 and 138 to 264, 388 to 418).
    const FormRow controls[] = {
        {"标签14", K::Label, {0, 360, 760, 24}},
        {"标签13", K::Label, {240, 360, 80, 24}, "公告栏"},
        {"图片框5", K::PressLabel, {664, 338, 24, 24}, {}, HandCursor},
        {"标签15", K::PressLabel, {692, 338, 60, 22}, "建议反馈", HandCursor},
        {"按钮16", K::Button, {24, 388, 110, 30}, "刷机教程（视频）", HandCursor | Hidden},
        {"按钮17", K::Button, {138, 388, 126, 30}, "小米论坛专用浏览器", HandCursor | Hidden},
        {"图片框6", K::Label, {0, 0, 760, 360}},
        {"图片框7", K::Label, {24, 384, 240, 40}},
    };
    const FormControls form = BuildForm(this, controls);
    form.Get("标签14")->setProperty("skinRole", "strip");
    noticeLabel_ = form.Get<QLabel>("标签13");
    noticeLabel_->setProperty("skinRole", "onStrip");
    auto* contactPicture = form.Get<PressLabel>("图片框5");
    contactPicture->setPixmap(QPixmap(":/pictures/contact.png"));
    auto* contact = form.Get<PressLabel>("标签15");
    contact->setProperty("skinRole", "link");
    // The picture and the text beside it act as one control, so both lead to the same handler.
    connect(contactPicture, &PressLabel::leftPressed, this, &MainWindow::ContactPressed);
    connect(contact, &PressLabel::leftPressed, this, &MainWindow::ContactPressed);
    tutorialButton_ = form.Get<QPushButton>("按钮16");
    forumBrowserButton_ = form.Get<QPushButton>("按钮17");
    connect(tutorialButton_, &QPushButton::clicked, this, &MainWindow::tutorialsChosen);
    connect(forumBrowserButton_, &QPushButton::clicked, this, &MainWindow::forumBrowserChosen);
    coverPicture_ = form.Get<QLabel>("图片框6");
    coverPicture_->setPixmap(UncachedPicture(":/pictures/cover_main.png"));
    coverStrip_ = form.Get<QLabel>("图片框7");
    coverStrip_->setPixmap(UncachedPicture(":/pictures/cover_strip.png"));
}

// Creates and stores the timers but connects no timeout here. Code that uses these pointers has to
// run after this method.
void MainWindow::BuildTimers() {
    coverTimer_ = AddFormTimer(this, "时钟1", 0);
    flickerTimer_ = AddFormTimer(this, "时钟3", 200);
    scrollTimer_ = AddFormTimer(this, "时钟16", 0);
    reloadTimer_ = AddFormTimer(this, "时钟17", 60000);
    updateUnlockTimer_ = AddFormTimer(this, "时钟19", 0);
    linkCopiedTimer_ = AddFormTimer(this, "时钟21", 0);
}

}  // namespace lanyue
