#include "gui/download/common_download_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "gui/download/download_pictures.h"

namespace lanyue {
namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(geometry);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(geometry);
    return button;
}

QToolButton* MakePictureButton(QWidget* parent, const char* name, const QPixmap& picture, const QString& tip,
                               const QRect& geometry) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(geometry);
    button->setIcon(picture);
    button->setIconSize(picture.size());
    button->setAutoRaise(true);
    button->setToolTip(tip);
    return button;
}

}  // namespace

void CommonDownloadWindow::BuildControls() {
    auto* row = new QWidget(this);
    row->setGeometry(16, 12, 528, 44);
    marker_ = MakeLabel(row, "图片框1", QRect(-kMarkerWidth + 2, 0, kMarkerWidth, 16));
    marker_->setPixmap(ProgressMarkerPicture());
    marker_->hide();
    progressBar_ = new QProgressBar(row);
    progressBar_->setObjectName(QStringLiteral("进度条1"));
    progressBar_->setGeometry(0, 18, 528, 22);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    percentLabel_ = MakeLabel(row, "透明标签1", QRect(0, 18, 528, 22));
    percentLabel_->setAlignment(Qt::AlignCenter);
    percentLabel_->setAttribute(Qt::WA_TranslucentBackground);

    sizeLabel_ = MakeLabel(this, "标签1", QRect(16, 66, 176, 22));
    doneLabel_ = MakeLabel(this, "标签2", QRect(196, 66, 176, 22));
    remainingLabel_ = MakeLabel(this, "标签3", QRect(376, 66, 168, 22));
    speedLabel_ = MakeLabel(this, "标签4", QRect(16, 92, 176, 22));
    timeLabel_ = MakeLabel(this, "标签6", QRect(196, 92, 176, 22));
    statusLabel_ = MakeLabel(this, "标签5", QRect(376, 92, 168, 22));
    hiddenTotal_ = MakeLabel(this, "标签7", QRect(0, 0, 0, 0));
    hiddenTotal_->hide();
    hiddenRemaining_ = MakeLabel(this, "标签8", QRect(0, 0, 0, 0));
    hiddenRemaining_->hide();

    MakeLabel(this, "标签9", QRect(16, 126, 60, 24), QStringLiteral(" 保存到："));
    pathEdit_ = new QLineEdit(Placeholder(), this);
    pathEdit_->setObjectName(QStringLiteral("编辑框1"));
    pathEdit_->setGeometry(76, 126, 420, 24);
    auto* browse =
        MakeLabel(this, "超级链接框1", QRect(506, 126, 40, 24), QStringLiteral("<a href=\"#\">浏览</a>"));
    connect(browse, &QLabel::linkActivated, this, [this] { Browse(); });

    pauseButton_ = MakeButton(this, "按钮2", QStringLiteral("暂停下载"), QRect(16, 166, 100, 32));
    startButton_ = MakeButton(this, "按钮1", QStringLiteral("开始下载"), QRect(16, 166, 100, 32));
    resumeButton_ = MakeButton(this, "按钮3", QStringLiteral("继续下载"), QRect(126, 166, 100, 32));
    resumeButton_->setEnabled(false);
    stopButton_ = MakeButton(this, "按钮4", QStringLiteral("终止下载"), QRect(236, 166, 100, 32));
    auto* trayButton = MakePictureButton(this, "图形按钮1", TrayButtonPicture(),
                                         QStringLiteral("最小化到托盘"), QRect(448, 167, 44, 32));
    auto* stopPicture = MakePictureButton(this, "图形按钮2", StopButtonPicture(), QStringLiteral("终止下载"),
                                          QRect(500, 167, 44, 32));
    connect(startButton_, &QPushButton::clicked, this, [this] { Start(); });
    connect(pauseButton_, &QPushButton::clicked, this, [this] { Pause(); });
    connect(resumeButton_, &QPushButton::clicked, this, [this] { Resume(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { Stop(); });
    connect(stopPicture, &QToolButton::clicked, this, [this] { Stop(); });
    connect(trayButton, &QToolButton::clicked, this, [this] { MinimiseToTray(); });
}

}  // namespace lanyue
