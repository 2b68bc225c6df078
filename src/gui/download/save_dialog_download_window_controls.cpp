// The controls of the save-dialog download windows at their design places.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "gui/download/download_controls.h"
#include "gui/download/download_pictures.h"
#include "gui/download/progress_display.h"
#include "gui/download/save_dialog_download_window.h"
#include "gui/widgets/form.h"

namespace lanyue {
namespace {

// The rows of the form; the fixed-target windows are about 60 pixels lower than the common one.
struct Rows {
    // Top of the panel with the bar. The bar starts 18 pixels further down inside it, so at 30 in
    // the common layout (12 + 18) and at 24 in the compact one.
    int progress;
    int figures;
    // Distance between the two rows of figure labels: the second row starts at 66 + 26 = 92 in the
    // common layout and at 48 + 20 = 68 in the compact one.
    int figureStep;
    int path;
    int buttons;
    int buttonHeight;
};
// Both sets are filled by position, so a field added to or moved in Rows has to change here in the
// same order.
constexpr Rows kCommonRows{12, 66, 26, 126, 166, 32};
constexpr Rows kCompactRows{6, 48, 20, 90, 120, 30};

}  // namespace

// Creates the widgets from row tables, keeps the pointers the other methods use, and only then
// builds the DownloadControls, which are given some of those pointers.
void SaveDialogDownloadWindow::BuildControls() {
    using K = ControlKind;
    const Rows r = Design().compact ? kCompactRows : kCommonRows;
    const int markerWidth = Design().shows.markerWidth;
    // A marker that ends at the bar begins almost wholly left of the panel: with a width of 20 it
    // sits at -18, so its right edge is at 2. Other markers begin at the panel's left edge.
    const int markerLeft = Design().shows.marker == Marker::EndsAtBar ? -markerWidth + 2 : 0;
    auto* row = AddControl(this, {"progressRow", K::Panel, {16, r.progress, 528, 44}});
    // Positions here are relative to the panel, not the window. The transparent label has the same
    // rectangle as the bar, so its centred text reads as text on the bar.
    const FormRow rowSpecs[] = {
        {"图片框1", K::Label, {markerLeft, 0, markerWidth, 16}, {}, ControlFlag::Hidden},
        {"进度条1", K::ProgressBar, {0, 18, 528, 22}},
        {"透明标签1", K::Label, {0, 18, 528, 22}, {}, ControlFlag::Transparent},
    };
    const FormControls rowControls = BuildForm(row, DeclaredRows(rowSpecs, Design().shows));
    if (Design().shows.marker != Marker::None)
        rowControls.Get<QLabel>("图片框1")->setPixmap(ProgressMarkerPicture());
    rowControls.Get<QLabel>("透明标签1")->setAlignment(Qt::AlignCenter);

    const int second = r.figures + r.figureStep;
    const int buttonTop = r.buttons;
    // Centres the 30 pixel picture buttons on the text buttons: 166 + (32 - 30) / 2 = 167 in the
    // common layout, 120 + 0 = 120 in the compact one.
    const int pictureTop = r.buttons + (r.buttonHeight - 30) / 2;
    // 按钮1 and 按钮2 share one rectangle, so start and pause take turns in the same place. Moving one
    // means moving the other, and eventFilter relies on this overlap.
    const FormRow controls[] = {
        {"标签1", K::Label, {16, r.figures, 176, 20}},
        {"标签2", K::Label, {196, r.figures, 176, 20}},
        {"标签3", K::Label, {376, r.figures, 168, 20}},
        {"标签4", K::Label, {16, second, 176, 20}},
        {"标签6", K::Label, {196, second, 176, 20}},
        {"标签5", K::Label, {376, second, 168, 20}},
        {"标签7", K::Label, {0, 0, 0, 0}, {}, ControlFlag::Hidden},
        {"标签8", K::Label, {0, 0, 0, 0}, {}, ControlFlag::Hidden},
        {"标签9", K::Label, {16, r.path, 60, 24}, QStringLiteral(" 保存到：")},
        {"编辑框1", K::LineEdit, {76, r.path, 420, 24}, Placeholder()},
        {"超级链接框1", K::LinkLabel, {506, r.path, 40, 24}, QStringLiteral("<a href=\"#\">浏览</a>")},
        {"按钮2", K::Button, {16, buttonTop, 100, r.buttonHeight}, QStringLiteral("暂停下载")},
        {"按钮1", K::Button, {16, buttonTop, 100, r.buttonHeight}, QStringLiteral("开始下载")},
        {"按钮3", K::Button, {126, buttonTop, 100, r.buttonHeight}, QStringLiteral("继续下载")},
        {"按钮4", K::Button, {236, buttonTop, 100, r.buttonHeight}, QStringLiteral("终止下载")},
        {"图形按钮1", K::ToolButton, {448, pictureTop, 44, 30}, QStringLiteral("最小化到托盘")},
        {"图形按钮2", K::ToolButton, {500, pictureTop, 44, 30}, QStringLiteral("终止下载")},
    };
    const FormControls form = BuildForm(this, DeclaredRows(controls, Design().shows));
    sizeLabel_ = form.Get<QLabel>("标签1");
    statusLabel_ = form.Get<QLabel>("标签5");
    pathEdit_ = form.Get<QLineEdit>("编辑框1");
    startButton_ = form.Get<QPushButton>("按钮1");
    pauseButton_ = form.Get<QPushButton>("按钮2");
    resumeButton_ = form.Get<QPushButton>("按钮3");
    auto* trayButton = form.Get<QToolButton>("图形按钮1");
    auto* stopPicture = form.Get<QToolButton>("图形按钮2");
    for (auto [button, picture] :
         {std::pair{trayButton, &TrayButtonPicture()}, {stopPicture, &StopButtonPicture()}}) {
        // The icon size is set to the picture's own size, since a button would otherwise scale the
        // icon down to its style's default.
        button->setIcon(*picture);
        button->setIconSize(picture->size());
    }

    // The bindings copy the pointers as they are now, so the labels and buttons have to be fetched
    // from the form before this point.
    ControlBindings bindings;
    bindings.status = statusLabel_;
    bindings.pause = pauseButton_;
    bindings.resume = resumeButton_;
    controls_ = new DownloadControls(host_, *session_, this, bindings);
    // Called with whether the download completed; the flag picks the words of the desktop notice.
    controls_->ending = [this](bool complete) {
        NotifyIfAway(complete ? QStringLiteral("下载完成：") : QStringLiteral("下载失败："));
    };
    controls_->completed = [this] { Completed(); };
    controls_->failureShown = [this] { startButton_->show(); };  // back for another try

    connect(form.Get<QLabel>("超级链接框1"), &QLabel::linkActivated, this, [this] { Browse(); });
    connect(startButton_, &QPushButton::clicked, this, [this] {
        // Restarted before Start runs, so the time counts from the click itself and not from the
        // end of whatever Start does, such as asking for a path.
        startClicked_.start();
        Start();
    });
    // Sends the pause button's events through eventFilter before the button handles them.
    pauseButton_->installEventFilter(this);
    connect(form.Get<QPushButton>("按钮4"), &QPushButton::clicked, this, [this] { controls_->Stop(); });
    connect(stopPicture, &QToolButton::clicked, this, [this] { controls_->Stop(); });
    connect(trayButton, &QToolButton::clicked, this, [this] { MinimiseToTray(); });
}

bool SaveDialogDownloadWindow::eventFilter(QObject* watched, QEvent* event) {
    // The pause button takes the start button's place: the second click of a double-click on
    // 开始下载 lands on it and is not meant for it.
    const QEvent::Type type = event->type();
    // The second press of a double-click may arrive as a press or as a double-click event, and a
    // release follows it, so all three kinds are checked. Keyboard use of the button is not
    // affected.
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
    // The timer is invalid until the start button is first clicked, and its elapsed time means
    // nothing before that. With an interval of 400 ms, a click after 250 ms is swallowed and one
    // after 400 ms goes through.
    if (watched == pauseButton_ && mouse && startClicked_.isValid() &&
        startClicked_.elapsed() < QApplication::doubleClickInterval()) {
        // Returning true ends the event here, so the button neither sinks nor emits clicked.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace lanyue
