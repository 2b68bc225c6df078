// The controls of the common download window at their design places.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "gui/download/common_download_window.h"
#include "gui/download/download_pictures.h"
#include "gui/widgets/form.h"

namespace lanyue {

// Lays out the window in two forms, the progress row inside its own panel and everything else on
// the window itself, then keeps the controls needed later and wires the buttons. It reads the
// design through session_, which must exist by then.
void CommonDownloadWindow::BuildControls() {
    using K = ControlKind;
    // Taken from the design so that the marker's start place below fits its width.
    const int markerWidth = session_->Design().markerWidth;
    // The row is a separate panel, so its children use coordinates relative to it and are clipped
    // at its edges. That clipping lets the marker start partly outside.
    auto* row = AddControl(this, {"progressRow", K::Panel, {16, 12, 528, 44}});
    // The marker starts with only its last 2 pixels inside the row: a width of 20 would put its
    // left edge at -18 and its right edge at 2. The transparent label has the same rectangle as
    // the bar, so its centred text reads as part of the bar.
    const ControlSpec rowSpecs[] = {
        {"图片框1", K::Label, {-markerWidth + 2, 0, markerWidth, 16}, {}, ControlFlag::Hidden},
        {"进度条1", K::ProgressBar, {0, 18, 528, 22}},
        {"透明标签1", K::Label, {0, 18, 528, 22}, {}, ControlFlag::Transparent},
    };
    const FormControls rowControls = BuildForm(row, rowSpecs);
    marker_ = rowControls.Get<QLabel>("图片框1");
    marker_->setPixmap(ProgressMarkerPicture());
    rowControls.Get<QLabel>("透明标签1")->setAlignment(Qt::AlignCenter);

    // The pause and start buttons share one rectangle, so only one of them can be usable at a
    // time. 标签7 and 标签8 have no size and are hidden; they hold text without showing it. The names
    // are the keys for the lookups below, so renaming one here means changing its lookup as well.
    const ControlSpec controls[] = {
        {"标签1", K::Label, {16, 66, 176, 22}},
        {"标签2", K::Label, {196, 66, 176, 22}},
        {"标签3", K::Label, {376, 66, 168, 22}},
        {"标签4", K::Label, {16, 92, 176, 22}},
        {"标签6", K::Label, {196, 92, 176, 22}},
        {"标签5", K::Label, {376, 92, 168, 22}},
        {"标签7", K::Label, {0, 0, 0, 0}, {}, ControlFlag::Hidden},
        {"标签8", K::Label, {0, 0, 0, 0}, {}, ControlFlag::Hidden},
        {"标签9", K::Label, {16, 126, 60, 24}, QStringLiteral(" 保存到：")},
        {"编辑框1", K::LineEdit, {76, 126, 420, 24}, Placeholder()},
        {"超级链接框1", K::Label, {506, 126, 40, 24}, QStringLiteral("<a href=\"#\">浏览</a>")},
        {"按钮2", K::Button, {16, 166, 100, 32}, QStringLiteral("暂停下载")},
        {"按钮1", K::Button, {16, 166, 100, 32}, QStringLiteral("开始下载")},
        {"按钮3", K::Button, {126, 166, 100, 32}, QStringLiteral("继续下载")},
        {"按钮4", K::Button, {236, 166, 100, 32}, QStringLiteral("终止下载")},
        {"图形按钮1", K::ToolButton, {448, 167, 44, 32}, QStringLiteral("最小化到托盘")},
        {"图形按钮2", K::ToolButton, {500, 167, 44, 32}, QStringLiteral("终止下载")},
    };
    const FormControls form = BuildForm(this, controls);
    statusLabel_ = form.Get<QLabel>("标签5");
    pathEdit_ = form.Get<QLineEdit>("编辑框1");
    startButton_ = form.Get<QPushButton>("按钮1");
    pauseButton_ = form.Get<QPushButton>("按钮2");
    resumeButton_ = form.Get<QPushButton>("按钮3");
    // There is nothing to resume before a download has been paused.
    resumeButton_->setEnabled(false);
    auto* trayButton = form.Get<QToolButton>("图形按钮1");
    auto* stopPicture = form.Get<QToolButton>("图形按钮2");
    // Each button is paired with its picture, and the icon size is set to the picture's own size
    // so that it is not scaled down to the style's default.
    for (auto [button, picture] :
         {std::pair{trayButton, &TrayButtonPicture()}, {stopPicture, &StopButtonPicture()}}) {
        button->setIcon(*picture);
        button->setIconSize(picture->size());
    }

    // The link's target is only a placeholder: QLabel reports the click through linkActivated, and
    // the handler opens the browsing step.
    connect(form.Get<QLabel>("超级链接框1"), &QLabel::linkActivated, this, [this] { Browse(); });
    connect(startButton_, &QPushButton::clicked, this, [this] { Start(); });
    connect(pauseButton_, &QPushButton::clicked, this, [this] { Pause(); });
    connect(resumeButton_, &QPushButton::clicked, this, [this] { Resume(); });
    connect(form.Get<QPushButton>("按钮4"), &QPushButton::clicked, this, [this] { Stop(); });
    // The picture button and 按钮4 both end in Stop(), so the two ways of ending a download cannot
    // drift apart.
    connect(stopPicture, &QToolButton::clicked, this, [this] { Stop(); });
    connect(trayButton, &QToolButton::clicked, this, [this] { MinimiseToTray(); });
}

}  // namespace lanyue
