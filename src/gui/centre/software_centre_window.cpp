#include "gui/centre/software_centre_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "core/centre/software_page.h"
#include "core/config/endpoints.h"
#include "core/net/read_url.h"
#include "gui/centre/software_download_windows.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/host/text_convert.h"
#include "gui/widgets/fit_caption.h"
#include "gui/widgets/form.h"

namespace lanyue {

int NextNoticeLeft(int left, int width) {
    // "<=" rather than "=": a left edge already past the border restarts as well
    if (left + width <= 0) left = kNoticeRestartLeft;
    return left - 1;
}

SoftwareCentreWindow::SoftwareCentreWindow(Host& host, AppState& state, std::filesystem::path downloadFolder,
                                           QWidget* parent)
    : QDialog(parent), host_(host), state_(state), downloadFolder_(std::move(downloadFolder)) {
    setObjectName("SoftwareCentreWindow");
    setWindowTitle(QStringLiteral("电脑必备软件"));
    setFixedSize(645, 436);
    // Six characters fill an 80 wide button: the skin's side padding would cut them. A group's
    // frame starts at its top with the title inside, above the first row of buttons, which
    // stands 16 pixels below the group's top.
    setStyleSheet(QStringLiteral(
        "QPushButton { padding-left: 0px; padding-right: 0px; }"
        "QGroupBox { margin-top: 0px; padding-top: 0px; border: 1px solid palette(mid); border-radius: 3px; }"
        "QGroupBox::title { subcontrol-origin: border; subcontrol-position: top left; left: 6px; top: 1px; "
        "}"));
    BuildBoard();
    // What this platform calls the program's folder: the one its downloads are saved in.
    handOff_.programFolder = FromQString(QString::fromStdString((downloadFolder_ / "Lanyue").string()));
    loadTimer_ = AddFormTimer(this, "延时时钟", 1000);
    scrollTimer_ = AddFormTimer(this, "时钟16", 0);
    connect(loadTimer_, &QTimer::timeout, this, &SoftwareCentreWindow::PageLoadTick);
    connect(scrollTimer_, &QTimer::timeout, this, &SoftwareCentreWindow::NoticeScrollTick);
}

void SoftwareCentreWindow::BuildBoard() {
    for (const SoftwareGroup& group : SoftwareGroups()) {
        auto* box = new QGroupBox(QString::fromUtf8(group.title), this);
        box->setGeometry(group.x, group.y, group.width, group.height);
    }
    std::vector<FormRow> buttons;
    for (const SoftwareGroup& group : SoftwareGroups()) {
        for (const SoftwareEntry& entry : group.entries) {
            buttons.push_back({entry.caption,
                               ControlKind::Button,
                               {entry.x, entry.y, entry.width, 32},
                               QString::fromUtf8(entry.caption),
                               ControlFlag::HandCursor});
        }
    }
    const FormControls form = BuildForm(this, buttons);
    for (const SoftwareGroup& group : SoftwareGroups()) {
        for (const SoftwareEntry& entry : group.entries) {
            auto* button = form.Get<QPushButton>(entry.caption);
            button->setEnabled(entry.enabled);
            FitCaption(button);
            connect(button, &QPushButton::clicked, this, [this, &entry] { EntryClicked(entry); });
        }
    }
    const FormRow notice[] = {{"标签13", ControlKind::Label, {8, 360, 624, 24}}};
    noticeLabel_ = BuildForm(this, notice).Get<QLabel>("标签13");
}

void SoftwareCentreWindow::PageLoadTick() {
    loadTimer_->stop();
    ReadInBackground<std::string>(
        this, [address = ActiveEndpoints().softwarePage] { return FetchUtf8Text(address); },
        [this](std::string text) { ShowPage(std::move(text)); });
}

void SoftwareCentreWindow::ShowPage(std::string pageText) {
    pageText_ = std::move(pageText);
    noticeLabel_->setText(ToQString(CutSoftwareNotice(pageText_)));
    scrollTimer_->start(30);
}

void SoftwareCentreWindow::NoticeScrollTick() {
    // 6 pixels per GB18030 byte: 12 for a Chinese character, 6 for an ASCII one
    const int width = 6 * GbByteLength(noticeLabel_->text());
    noticeLabel_->resize(width, noticeLabel_->height());
    noticeLabel_->move(NextNoticeLeft(noticeLabel_->x(), width), noticeLabel_->y());
}

void SoftwareCentreWindow::EntryClicked(const SoftwareEntry& entry) {
    if (!entry.enabled) return;
    const Endpoints& endpoints = ActiveEndpoints();
    if (entry.kind == SoftwareEntryKind::Web) {
        const std::string address = WebAddressOf(entry, endpoints);
        if (!address.empty()) host_.OpenAddress(QString::fromStdString(address));
        return;
    }
    // Before the page has arrived a page entry hands over empty values; its window says so.
    SoftwareTarget target = TargetOf(entry, pageText_, endpoints);
    handOff_.fileName = std::move(target.fileName);
    handOff_.address = std::move(target.address);

    FixedFolderDownloadWindow* window =
        NewSoftwareDownloadWindow(host_, state_.engines, entry.kind, handOff_, downloadFolder_);
    // The download starts once the window is up.
    host_.OpenWindow(window, {.over = this, .opened = [window] { window->Open(); }});
}

}  // namespace lanyue
