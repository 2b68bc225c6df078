/*
 * Runs the assistant's download with a live caption and an optional stay in the tray. Open reads
 * the listed size in the background and only then calls Start; Started in turn switches on the
 * caption timer and the minimise option. The session's signals just store the latest speed and
 * percentage texts, and CaptionTick joins them into the title. Minimising by any route passes
 * through changeEvent, which disables the window once the tray icon is set, and OnTrayEvent undoes
 * this on a click.
 */
#include "gui/tools/assistant_download_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QTimer>

#include "core/config/endpoints.h"
#include "core/download/share_size.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/host/text_convert.h"
#include "gui/widgets/form.h"

namespace lanyue {
namespace {

const DownloadWindowDesign kAssistantDesign{.name = "AssistantDownloadWindow",
                                            .caption = QStringLiteral("准备就绪，请选择保存路径"),
                                            .size = {550, 157},
                                            .shows = {.marker = Marker::EndsAtBar, .blink = false},
                                            .completionDelayMs = 3000,
                                            .start = DownloadWindowDesign::Start::OnStartButton,
                                            .compact = true,
                                            .folderKind = QStringLiteral("tools")};

const QString kSpeedPrefix = QStringLiteral("下载速度：");

}  // namespace

AssistantDownloadWindow::AssistantDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(host, state, FixedTargetId::Assistant, kAssistantDesign, parent) {
    const FormRow controls[] = {
        {"标签10", ControlKind::Label, {346, 120, 96, 14}},
    };
    const FormControls form = BuildForm(this, controls);
    shareSizeLabel_ = form.Get<QLabel>("标签10");
    minimiseOption_ = new QCheckBox(QStringLiteral("最小化下载"), this);
    minimiseOption_->setObjectName(QStringLiteral("选择框1"));
    minimiseOption_->setGeometry(346, 134, 96, 18);
    // Stays off until Started, since the tick that reads it does not run before then.
    minimiseOption_->setEnabled(false);
    // The caption shows the speed's figure and "KB/秒" without the prefix.
    connect(session_, &DownloadSession::speedTextChanged, this, [this](const QString& text) {
        // "下载速度：350KB/秒" is stored as "350KB/秒"; a text without the prefix is kept whole.
        speed_ = text.startsWith(kSpeedPrefix) ? text.mid(kSpeedPrefix.size()) : text;
    });
    connect(session_, &DownloadSession::percentageChanged, this,
            [this](const QString& text) { percentage_ = text; });
    captionTimer_ = AddFormTimer(this, "时钟7", 0);
    connect(captionTimer_, &QTimer::timeout, this, &AssistantDownloadWindow::CaptionTick);
}

void AssistantDownloadWindow::Open() {
    const std::string share = FixedTargetOf(FixedTargetId::Assistant, ActiveEndpoints()).address;
    ReadInBackground<std::string>(
        this, [share] { return ReadShareListedSize(share); },
        [this](std::string size) {
            shareSizeLabel_->setText(ToQString(size));
            Start();
        });
}

void AssistantDownloadWindow::Started() {
    captionTimer_->start(1);
    minimiseOption_->setEnabled(true);
}

void AssistantDownloadWindow::CaptionTick() {
    if (minimiseOption_->isChecked()) {
        showMinimized();
        // Cleared at once, or the next tick would minimise the window again.
        minimiseOption_->setChecked(false);
        return;
    }
    // "350KB/秒" is cut before 秒 to "350KB/", then 秒, the spaces and the percentage follow:
    // "350KB/秒   42%". Before the first speed arrives, the caption starts with 秒.
    const QString caption = speed_.left(speed_.indexOf(u'秒')) + QStringLiteral("秒   ") + percentage_;
    // The timer is set to 1 ms, so the title is touched only when its text differs.
    if (caption != windowTitle()) setWindowTitle(caption);
}

void AssistantDownloadWindow::changeEvent(QEvent* event) {
    FixedTargetSaveWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
    // Without a tray the window could not come back: it stays minimised and usable.
    if (!host_.TrayAvailable()) return;
    host_.SetTrayIcon(this, QStringLiteral("最小化下载中"), [this](TrayEvent event) { OnTrayEvent(event); });
    // This sends another change event to the window, which the type check above lets pass without
    // effect.
    setEnabled(false);
    host_.ShowBalloon(this, QStringLiteral("已最小化到系统托盘"));
}

void AssistantDownloadWindow::OnTrayEvent(TrayEvent event) {
    if (event != TrayEvent::Click) return;
    show();
    setEnabled(true);
    // Restoring changes the window state again, but without the minimised flag, so changeEvent
    // sets no new tray icon.
    showNormal();
    raise();
    activateWindow();
    host_.RemoveTrayIcon(this);
}

}  // namespace lanyue
