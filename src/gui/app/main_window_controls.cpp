// The controls of the main window at their design places.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolBox>

#include "gui/app/hover_nudge.h"
#include "gui/app/main_window.h"
#include "gui/app/picture_button.h"
#include "gui/app/press_label.h"
#include "gui/app/skins.h"

namespace lanyue {
namespace {

// The pictures end at 84 + 132 = 216, which leaves 6 pixels before the buttons at 222. Moving one
// of these values alone closes or widens that gap.
constexpr int kPictureTop = 84;
constexpr int kPictureSize[] = {88, 132};
constexpr int kButtonTop = 222;
constexpr int kButtonHeight = 30;

// One column of the row: a picture with a caption button below it, both raising the same signal,
// and the timer handed to the nudge along with them.
struct RowEntry {
    const char* picture;
    bool pictureButton;  // 图形按钮 (clicked) or 图片框 (left press)
    const char* button;
    const char* caption;
    const char* image;
    // Left edges in window pixels. In each entry the hover place is 2 pixels left of the rest
    // place, for example 24 and 22.
    int restLeft;
    int hoverLeft;
    const char* timer;
};

// The position in this table is the number that modelChosen carries, and ConnectNavigation uses it
// as an index into PhoneModels(). Reordering entries here without the same change there opens the
// wrong model. Picture and timer names are unique, since they become object names.
constexpr RowEntry kRow[7] = {
    {"图形按钮3", true, "按钮1", "小米1/小米1S", ":/pictures/phone_mi1.png", 24, 22, "时钟5"},
    {"图形按钮2", true, "按钮2", "小米2/小米2S", ":/pictures/phone_mi2.png", 136, 134, "时钟6"},
    {"图形按钮4", true, "按钮3", "小米2A", ":/pictures/phone_mi2a.png", 240, 238, "时钟7"},
    {"图形按钮6", true, "按钮15", "小米3", ":/pictures/phone_mi3.png", 344, 342, "时钟18"},
    {"图片框3", false, "按钮7", "红米（移动）", ":/pictures/phone_redmi_cm.png", 448, 446, "时钟8"},
    {"图片框8", false, "按钮18", "红米（联通）", ":/pictures/phone_redmi_cu.png", 552, 550, "时钟20"},
    {"图片框1", false, "按钮4", "刷机工具下载", ":/pictures/tools.png", 656, 654, "时钟9"},
};
// The last column is not a phone. It raises flashToolsChosen from both its picture and its button,
// so index 6 never goes out through modelChosen. Keep this in step if the table changes.
constexpr int kFlashToolsEntry = 6;

// The parent owns the label, so callers may drop the returned pointer. The name becomes the object
// name, by which a label that is not kept in a member can still be found.
QLabel* Label(QWidget* parent, const char* name, const QString& text, QRect geometry, bool visible = true) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setVisible(visible);
    return label;
}

// Like Label, but it makes a PressLabel with a hand cursor. It has no visibility argument, so a
// label that must start hidden is hidden by the caller, as upToDateLabel_ is.
PressLabel* PressableLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new PressLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                    bool visible = true) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setVisible(visible);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// A period of 0 means "create but leave stopped". It is not passed on to start(), because a QTimer
// with a zero interval fires on every pass of the event loop.
QTimer* MainWindow::AddTimer(const char* name, int period) {
    auto* timer = new QTimer(this);
    timer->setObjectName(name);
    if (period > 0) timer->start(period);
    return timer;
}

// Builds the seven columns from kRow, wires picture and button of each to the same signal and
// registers the pair with nudge_. That object must therefore exist before this runs.
void MainWindow::BuildModelRow() {
    for (int i = 0; i < 7; ++i) {
        const RowEntry& e = kRow[i];
        QRect pictureRect(e.restLeft, kPictureTop, kPictureSize[0], kPictureSize[1]);
        QWidget* picture = nullptr;
        if (e.pictureButton) {
            auto* button = new PictureButton(this);
            button->SetPicture(QPixmap(e.image));
            picture = button;
            // The index is captured by value, as the loop variable is gone by the time a click
            // arrives.
            connect(button, &PictureButton::clicked, this, [this, i] { emit modelChosen(i); });
        } else {
            // A PressLabel reports a left press rather than a completed click, so these columns
            // react when the mouse goes down, while the PictureButton columns wait for the
            // release.
            auto* box = new PressLabel(this);
            box->setPixmap(QPixmap(e.image));
            box->setCursor(Qt::PointingHandCursor);
            picture = box;
            if (i == kFlashToolsEntry) {
                connect(box, &PressLabel::leftPressed, this, &MainWindow::flashToolsChosen);
            } else {
                connect(box, &PressLabel::leftPressed, this, [this, i] { emit modelChosen(i); });
            }
        }
        // Name and geometry are set here once for both kinds of picture, which is why the branches
        // above only differ in type and signal.
        picture->setObjectName(e.picture);
        picture->setGeometry(pictureRect);
        // The button takes the picture's width, so both span the same pixels: the first column
        // runs from 24 to 112.
        QPushButton* button =
            Button(this, e.button, e.caption, QRect(e.restLeft, kButtonTop, kPictureSize[0], kButtonHeight));
        if (i == kFlashToolsEntry) {
            connect(button, &QPushButton::clicked, this, &MainWindow::flashToolsChosen);
        } else {
            connect(button, &QPushButton::clicked, this, [this, i] { emit modelChosen(i); });
        }
        rowPictures_[i] = picture;
        rowButtons_[i] = button;
        // Each column gets its own timer, already running at 100 ms, and the nudge receives both
        // left edges from the table.
        nudge_->Add(picture, button, e.restLeft, e.hoverLeft, AddTimer(e.timer, 100));
    }
}

// Sibling widgets stack in creation order, which matters where two controls share a rectangle
// below. Controls without a member are reachable only through their object names.
void MainWindow::BuildTopRows() {
    signatureLabel_ = PressableLabel(this, "标签1", "本软件由【墨川】编译", QRect(16, 8, 150, 24));
    Label(this, "标签4", "软件版本", QRect(184, 8, 52, 24));
    versionLabel_ = Label(this, "标签30", "3.11.12", QRect(238, 8, 52, 24));
    // Starts empty and hidden, so the gap between the version and the update button stays blank
    // until something shows it.
    upToDateLabel_ = PressableLabel(this, "标签5", "", QRect(292, 8, 84, 24));
    upToDateLabel_->hide();
    updateButton_ = Button(this, "按钮5", "点击手动更新", QRect(392, 5, 104, 30));
    skinChooser_ = new QComboBox(this);
    skinChooser_->setObjectName("组合框1");
    skinChooser_->setGeometry(624, 7, 128, 26);
    skinChooser_->addItems(SkinItems());
    skinChooser_->setMaxVisibleItems(16);

    Button(this, "按钮8", "论坛附件（下载器）", QRect(24, 42, 152, 32));
    linkLabel_ = PressableLabel(this, "标签2", "", QRect(192, 46, 416, 24));
    linkLabel_->setProperty("skinRole", "link");
    // Occupies exactly the rectangle of linkLabel_ and starts hidden. Being created later, it lies
    // above the link when both are visible.
    linkCopiedLabel_ = Label(this, "标签16", "网址已复制到剪切板", QRect(192, 46, 416, 24), false);
    Button(this, "按钮9", "展开必备软件", QRect(624, 40, 128, 32));
    // Shares its rectangle with 按钮9. Only the expand button is visible at first; the two are meant
    // to be swapped, not shown together.
    Button(this, "按钮6", "收起必备软件", QRect(624, 40, 128, 32), false);
    // The menu's top, 72, is the lower edge of the expand button (40 + 32), and both have the same
    // left edge and width, so it appears to drop out of the button.
    softwareMenu_ = new QToolBox(this);
    softwareMenu_->setObjectName("卷帘式菜单1");
    softwareMenu_->setGeometry(624, 72, 128, 200);
    softwareMenu_->hide();

    onlineVersionLabel_ = Label(this, "标签28", "网络版本显示器", QRect(0, 0, 96, 24), false);
    // Its left edge, 776, lies to the right of the 760 pixels that the strips and the cover span.
    Label(this, "标签3", "本软件ROM与官方同步，官方公布后，软件会提示更新，更多功能正在开发中，请等待",
          QRect(776, 8, 900, 24));
}

void MainWindow::BuildCreditStrip() {
    // The panel is created before the avatar and labels so that it lies beneath them; created
    // later, it would cover them.
    QLabel* panel = Label(this, "creditPanel", "", QRect(0, 286, 760, 52));
    panel->setProperty("skinRole", "panel");
    auto* avatar = new QLabel(this);
    avatar->setObjectName("图片框4");
    avatar->setGeometry(0, 288, 24, 24);
    avatar->setScaledContents(true);
    // Two rows of 24 pixels, at 288 and 312. The cells of the lower row touch: 0 + 120 = 120, 120
    // + 128 = 248, and so on up to 752.
    const struct {
        const char* name;
        const char* text;
        QRect geometry;
    } labels[] = {
        {"标签19", "用户名", {24, 288, 208, 24}}, {"标签20", "用户组", {528, 288, 224, 24}},
        {"标签7", "经验", {0, 312, 120, 24}},     {"标签8", "积分", {120, 312, 128, 24}},
        {"标签9", "威望", {248, 312, 112, 24}},   {"标签10", "掌声", {360, 312, 152, 24}},
        {"标签11", "米粒", {512, 312, 112, 24}},  {"标签12", "活动币", {624, 312, 128, 24}},
    };
    for (const auto& l : labels) Label(this, l.name, l.text, l.geometry)->setIndent(8);
}

void MainWindow::BuildNoticeStrip() {
    // The strip comes first because noticeLabel_ sits on top of it, at the same height and in the
    // middle part of its width.
    QLabel* strip = Label(this, "标签14", "", QRect(0, 360, 760, 24));
    strip->setProperty("skinRole", "strip");
    noticeLabel_ = Label(this, "标签13", "公告栏", QRect(240, 360, 80, 24));
    noticeLabel_->setProperty("skinRole", "onStrip");

    // The picture and the text beside it act as one control: a left press on either ends in
    // ContactPressed.
    auto* contactPicture = new PressLabel(this);
    contactPicture->setObjectName("图片框5");
    contactPicture->setGeometry(664, 338, 24, 24);
    contactPicture->setPixmap(QPixmap(":/pictures/contact.png"));
    contactPicture->setCursor(Qt::PointingHandCursor);
    PressLabel* contact = PressableLabel(this, "标签15", "建议反馈", QRect(692, 338, 60, 22));
    contact->setProperty("skinRole", "link");
    connect(contactPicture, &PressLabel::leftPressed, this, &MainWindow::ContactPressed);
    connect(contact, &PressLabel::leftPressed, this, &MainWindow::ContactPressed);

    // Both buttons start hidden, and the cover strip created below lies over their area.
    tutorialButton_ = Button(this, "按钮16", "刷机教程（视频）", QRect(24, 388, 110, 30), false);
    forumBrowserButton_ = Button(this, "按钮17", "小米论坛专用浏览器", QRect(138, 388, 126, 30), false);

    // Created after the other controls of this method so that it stacks above them. It spans the
    // window's upper 360 pixels, and a control made later would show through on top of it.
    coverPicture_ = Label(this, "图片框6", "", QRect(0, 0, 760, 360));
    coverPicture_->setPixmap(QPixmap(":/pictures/cover_main.png"));
    // Spans x 24 to 264 and y 384 to 424, which takes in both hidden buttons: they reach from 24
    // to 138 + 126 = 264 and from 388 to 418.
    coverStrip_ = Label(this, "图片框7", "", QRect(24, 384, 240, 40));
    coverStrip_->setPixmap(QPixmap(":/pictures/cover_strip.png"));
}

// Only the flicker timer (five ticks a second) and the reload timer (once a minute) run from here
// on. The four with period 0 stay idle until other code starts them.
void MainWindow::BuildTimers() {
    coverTimer_ = AddTimer("时钟1", 0);
    flickerTimer_ = AddTimer("时钟3", 200);
    scrollTimer_ = AddTimer("时钟16", 0);
    reloadTimer_ = AddTimer("时钟17", 60000);
    updateUnlockTimer_ = AddTimer("时钟19", 0);
    linkCopiedTimer_ = AddTimer("时钟21", 0);
}

}  // namespace lanyue
