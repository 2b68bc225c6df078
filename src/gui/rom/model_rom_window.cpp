/*
 * Fills one phone model's window with its releases and starts package downloads from it. A timer
 * after opening, or a change of tab, leads to ReadChannel(), which fetches the list page in the
 * background; its callback on the UI thread stores the entries, updates labels and pictures, and
 * then asks for the package sizes. Each fill has a number, and results of an outdated fill are
 * dropped. Clicks on package buttons read the stored entries. A refresh replaces the information
 * page shared through AppState and has the opener build a new window.
 */
#include "gui/rom/model_rom_window.h"

#include <algorithm>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <optional>
#include <vector>

#include "core/download/remote_size.h"
#include "core/net/web_access.h"
#include "core/update/info_page.h"
#include "gui/download/open_common_download_window.h"
#include "gui/download/step_aside.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/host/text_convert.h"
#include "gui/rom/package_pictures.h"
#include "gui/update/info_page_reads.h"
#include "gui/widgets/form.h"
#include "gui/widgets/picture_button.h"

namespace lanyue {
namespace {

const char* const kColumnWords[4] = {"第一列", "第二列", "第三列", "第四列"};
// Columns are 160 pixels apart and their buttons 136 wide, which leaves gaps of 24.
constexpr int kColumnLeft[4] = {16, 176, 336, 496};
// Ends between the latest-release label, whose bottom is at 228 + 20 = 248, and the notice box,
// which starts at 256, so shrinking hides just the notice.
constexpr int kShrunkHeight = 252;

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

std::string ControlName(const PhoneModel& model, RomChannel channel, int column, const std::string& what) {
    return model.name + ChannelOf(channel).word + kColumnWords[column] + what;
}

// The value indexes the per-channel arrays, and SelectChannel() casts a tab index back to a
// channel. The enumerators must therefore be 0 and 1 in the order in which BuildTabs() adds the
// pages.
int Index(RomChannel channel) {
    return static_cast<int>(channel);
}

}  // namespace

ModelRomWindow::ModelRomWindow(Host& host, AppState& state, QWidget* mainWindow, const PhoneModel& model,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), state_(state), mainWindow_(mainWindow), model_(model) {
    setWindowTitle(QString::fromStdString(model.caption));
    setFixedSize(model.width, model.height);
    // The 小米 windows step aside while one of their packages downloads; the 红米 ones stay.
    if (!model.redmi) MarkStepsAside(this);
    BuildTabs();
    BuildLowerPart();

    fillTimer_ = AddFormTimer(this, "时钟4", 0);
    connect(fillTimer_, &QTimer::timeout, this, &ModelRomWindow::InitialFill);
    shrinkTimer_ = AddFormTimer(this, "时钟2", 0);
    connect(shrinkTimer_, &QTimer::timeout, this, &ModelRomWindow::ShrinkHeight);

    // Created: the main window steps aside until this window is gone.
    if (mainWindow_) mainWindow_->hide();
    for (auto& channel : packageButtons_) {
        for (auto& column : channel) {
            for (PictureButton* button : column) {
                button->SetHotPicture(PackageHotPicture());
                button->SetPressedPicture(PackagePressedPicture());
            }
        }
    }
    // The delay lets the window appear before the first read; InitialFill() stops the timer so
    // that it fires once.
    fillTimer_->start(2000);
    if (model_.shrinksAfter5s) shrinkTimer_->start(5000);
}

ModelRomWindow::~ModelRomWindow() {
    // A window that is reopened at once leaves the main window hidden for its successor.
    if (!reopen_ && mainWindow_) mainWindow_->show();
}

void ModelRomWindow::BuildTabs() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("选择夹1"));
    tabs_->setGeometry(2, 0, width() - 4, 200);
    for (RomChannel channel : {RomChannel::Development, RomChannel::Stable}) {
        const int ch = Index(channel);
        auto* page = new QWidget(tabs_);
        for (int column = 0; column < 4; ++column) {
            const int left = kColumnLeft[column];
            // These strings must outlive the rows below, which hold bare c_str() pointers, and
            // they serve again as lookup keys.
            const std::string label = ControlName(model_, channel, column, "标签");
            const std::string line = ControlName(model_, channel, column, KindOf(FlashKind::Line).word);
            const std::string card = ControlName(model_, channel, column, KindOf(FlashKind::Card).word);
            const FormRow cellSpecs[] = {
                {label.c_str(), ControlKind::Label, {left, 16, 136, 24}},
                {line.c_str(), ControlKind::PictureButton, {left, 72, 136, 40}},
                {card.c_str(), ControlKind::PictureButton, {left, 128, 136, 40}},
            };
            const FormControls cells = BuildForm(page, cellSpecs);
            versionLabels_[ch][column] = cells.Get<QLabel>(label.c_str());
            versionLabels_[ch][column]->setAlignment(Qt::AlignCenter);
            for (FlashKind kind : {FlashKind::Line, FlashKind::Card}) {
                auto* button = cells.Get<PictureButton>((kind == FlashKind::Line ? line : card).c_str());
                button->SetPicture(PackagePicture(kind));
                // The loop variables are captured by value. The entry itself is looked up at the
                // click, so the button follows whatever fill was stored last.
                connect(button, &QAbstractButton::clicked, this,
                        [this, channel, column, kind] { PackageClicked(channel, column, kind); });
                // The kind is the last index, and ReadPackageSizes() relies on line being 0 and
                // card 1.
                packageButtons_[ch][column][static_cast<int>(kind)] = button;
            }
        }
        tabs_->addTab(page, Utf8(ChannelOf(channel).tabCaption));
        // Each page's refresh button sits at the right end of the tab strip while its page shows.
        auto* refresh = static_cast<QPushButton*>(
            AddControl(tabs_, {channel == RomChannel::Development ? "按钮1" : "按钮2",
                               ControlKind::Button,
                               {width() - 4 - 106, 0, 104, 23},
                               QStringLiteral("刷新下载地址"),
                               channel == RomChannel::Development ? 0u : ControlFlag::Hidden}));
        connect(refresh, &QPushButton::clicked, this, [this, channel] { RefreshClicked(channel); });
        refreshButtons_[ch] = refresh;
    }
    // Connected only after both pages exist: adding the first page to an empty QTabWidget already
    // emits currentChanged(0). SelectChannel() would then run during construction and use
    // busyPicture_ while it is still null.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // The refresh buttons are children of the tab widget, not of the pages, so they do not
        // disappear with their page and have to be switched here.
        for (int ch = 0; ch < 2; ++ch) refreshButtons_[ch]->setVisible(ch == index);
    });
    connect(tabs_, &QTabWidget::currentChanged, this, &ModelRomWindow::SelectChannel);

    const FormRow busySpecs[] = {
        {"图片框1", ControlKind::Label, {170, 2, 20, 20}},
        {"透明标签1",
         ControlKind::Label,
         {194, 2, 200, 20},
         QStringLiteral("正在提取官网下载地址"),
         ControlFlag::Transparent},
    };
    // Created after tabs_, so these labels are stacked above the tab strip they overlap.
    // InitialFill() does not switch them on; it counts on them being visible from the start.
    const FormControls busy = BuildForm(this, busySpecs);
    busyPicture_ = busy.Get<QLabel>("图片框1");
    busyPicture_->setPixmap(BusyPicture());
    busyLabel_ = busy.Get<QLabel>("透明标签1");
}

void ModelRomWindow::BuildLowerPart() {
    for (int column = 0; column < 4; ++column) {
        // Gives 标签14 to 标签17 from left to right. There is one row of dates for both tabs, so the
        // channel shown last determines its content.
        const std::string date = "标签" + std::to_string(14 + column);
        AddControl(this,
                   {"", ControlKind::Label, {kColumnLeft[column], 204, 56, 20}, QStringLiteral("更新日期")});
        dateLabels_[column] = static_cast<QLabel*>(
            AddControl(this, {date.c_str(), ControlKind::Label, {kColumnLeft[column] + 58, 204, 80, 20}}));
    }
    // The two notice lines are joined with CRLF, and the replace() below turns this and any CRLF
    // inside them into plain line feeds.
    QString notice = Utf8(model_.notice[0] + "\r\n" + model_.notice[1]);
    const FormRow controls[] = {
        {"标签1", ControlKind::Label, {16, 228, width() - 32, 20}},
        {"编辑框1",
         ControlKind::PlainTextEdit,
         {16, 256, width() - 32, height() - 264},
         notice.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
    };
    const FormControls form = BuildForm(this, controls);
    latestLabel_ = form.Get<QLabel>("标签1");
    form.Get<QPlainTextEdit>("编辑框1")->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// What the window says when a list page could not be read and nothing could stand in for it.
constexpr const char* kListUnreadableText = "无法读取官网的 ROM 列表：请检查网络连接，然后点“刷新”重试";

void ModelRomWindow::InitialFill() {
    fillTimer_->stop();
    ReadChannel(RomChannel::Development);
}

void ModelRomWindow::ShrinkHeight() {
    shrinkTimer_->stop();
    // The constructor fixed the size, so the fixed height itself has to change; a plain resize
    // would have no effect.
    setFixedHeight(kShrunkHeight);
}

void ModelRomWindow::SelectChannel(int tabIndex) {
    // QTabWidget reports -1 when no page is current, which must not reach the cast below.
    if (tabIndex != 0 && tabIndex != 1) return;
    SetBusy(true);
    // Labels of both channels are emptied, so going back to a tab does not show old versions while
    // its page is read again. entries_ keeps the previous fill until ShowChannel() replaces it.
    for (auto& labels : versionLabels_) {
        for (QLabel* label : labels) label->clear();
    }
    if (model_.emptiesDatesOnTabChange) {
        for (QLabel* label : dateLabels_) label->clear();
    }
    ReadChannel(static_cast<RomChannel>(tabIndex));
}

void ModelRomWindow::ReadChannel(RomChannel channel) {
    // Numbers this request. If the user changes tabs while fill 1 is still being read, latestFill_
    // becomes 2; the callback of fill 1 then sees 1 != 2 and leaves the display and the busy
    // indicator to fill 2.
    const int fill = ++latestFill_;
    ++pendingReads_;
    // The address is worked out here on the UI thread and captured by value, so the background
    // function does not touch the window.
    ReadInBackground<std::string>(
        this, [address = ListPageAddress(model_, channel)] { return FetchPageText(address); },
        [this, channel, fill](std::string page) {
            // Counted down before the check below, since an outdated read has ended too and
            // Reading() would otherwise stay true.
            --pendingReads_;
            if (fill != latestFill_) return;  // a later selection has emptied the labels since
            // The information page is read here, on the UI thread that also replaces it.
            const ChannelFill filled = FillChannelFromPage(model_, channel, page, state_.infoPage.text);
            // Must come first: it stores the entries that ClearMissingPictures() and
            // ReadPackageSizes() use, and it sets latestLabel_, which the error text below may
            // then overwrite.
            ShowChannel(channel, filled);
            // Columns left blank because the page could not be read say why instead of nothing.
            const bool blank = std::all_of(filled.entries.begin(), filled.entries.end(),
                                           [](const RomEntry& entry) { return entry.version.empty(); });
            if (page.empty() && blank) latestLabel_->setText(QString::fromUtf8(kListUnreadableText));
            ClearMissingPictures(channel);
            SetBusy(false);
            // Runs after the busy indicator is off and is not counted in pendingReads_, so slow
            // size queries do not make the window look busy.
            ReadPackageSizes(channel, fill);
        });
}

void ModelRomWindow::ReadPackageSizes(RomChannel channel, int fill) {
    const int ch = Index(channel);
    std::vector<std::string> urls;
    for (const RomEntry& entry : entries_[ch]) {
        // A missing package still adds an empty address, because the position identifies the
        // button: position 5 is column 5 / 2 = 2 and kind 5 % 2 = 1, the card package of the third
        // column.
        urls.push_back(entry.lineFile.empty() ? std::string() : entry.lineUrl);
        urls.push_back(entry.cardFile.empty() ? std::string() : entry.cardUrl);
    }
    for (auto& column : packageButtons_[ch]) {
        // Sizes of the previous fill go at once, so they never stand beside the new versions while
        // the query runs.
        for (PictureButton* button : column) {
            button->SetCornerText({});
            button->setToolTip({});
        }
    }
    ReadInBackground<std::vector<std::optional<int64_t>>>(
        this, [urls] { return RemoteFileSizes(urls); },
        [this, ch, fill](std::vector<std::optional<int64_t>> sizes) {
            if (fill != latestFill_) return;  // the buttons show another fill by now
            for (size_t i = 0; i < sizes.size() && i < 8; ++i) {
                // No size was obtained; the corner and the tooltip stay empty.
                if (!sizes[i]) continue;
                PictureButton* button = packageButtons_[ch][i / 2][i % 2];
                const QString text = QString::fromStdString(SizeText(*sizes[i]));
                button->SetCornerText(text);
                button->setToolTip(QStringLiteral("大小：") + text);
            }
        });
}

void ModelRomWindow::ShowChannel(RomChannel channel, const ChannelFill& fill) {
    const int ch = Index(channel);
    entries_[ch] = fill.entries;
    for (int column = 0; column < 4; ++column) {
        versionLabels_[ch][column]->setText(ToQString(fill.entries[column].version));
        // Entries taken from the information page carry no dates: the labels keep theirs.
        if (fill.datesRead) dateLabels_[column]->setText(ToQString(fill.entries[column].date));
    }
    latestLabel_->setText(ToQString(fill.latest));
}

void ModelRomWindow::ClearMissingPictures(RomChannel channel) {
    const int ch = Index(channel);
    if (!model_.clearsMissing[ch]) return;
    for (int column = 0; column < 4; ++column) {
        const RomEntry& entry = entries_[ch][column];
        for (FlashKind kind : {FlashKind::Line, FlashKind::Card}) {
            PictureButton* button = packageButtons_[ch][column][static_cast<int>(kind)];
            const std::string& file = kind == FlashKind::Line ? entry.lineFile : entry.cardFile;
            if (file.empty()) {
                button->ClearPicture();
            } else {
                // An earlier fill may have cleared this button, so the picture has to be put back
                // when the package exists.
                button->SetPicture(PackagePicture(kind));
            }
        }
    }
}

void ModelRomWindow::SetBusy(bool busy) {
    busyPicture_->setVisible(busy);
    busyLabel_->setVisible(busy);
}

void ModelRomWindow::RefreshClicked(RomChannel channel) {
    // Prevents a second click while the page is read. The button is not enabled again, as this
    // window closes and its successor brings a new one.
    refreshButtons_[Index(channel)]->setEnabled(false);
    ++pendingReads_;
    ReadUpdatePageText(this, [this](std::string text) {
        --pendingReads_;
        // The order counts. The new text is stored before the successor can read it, reopen_ is
        // set before the destructor checks it to keep the main window hidden, and the signal goes
        // out before close() so that the opener knows about the reopening when the window is gone.
        state_.infoPage.text = std::move(text);
        reopen_ = true;
        emit ReopenRequested();
        close();
    });
}

void ModelRomWindow::PackageClicked(RomChannel channel, int column, FlashKind kind) {
    const RomEntry& entry = entries_[Index(channel)][column];
    const bool line = kind == FlashKind::Line;
    const std::string& file = line ? entry.lineFile : entry.cardFile;
    // Checked by file name, not by picture, because models without clearsMissing keep the picture
    // on buttons that have no package.
    if (file.empty()) {
        host_.MessageBox(this, QStringLiteral("未能找到该ROM又或是该ROM未公布下载,请尝试刷新下载地址！"),
                         MessageFlags::Information, QStringLiteral("墨川   提示你"));
        return;
    }
    const FlashKindInfo& info = KindOf(kind);
    DownloadRequest request;
    request.fileName = ToQString(file);
    request.filter = Utf8(info.filter);
    request.defaultSuffix = Utf8(info.suffix);
    request.url = ToQString(line ? entry.lineUrl : entry.cardUrl);
    OpenCommonDownloadWindow(host_, state_, request);
}

}  // namespace lanyue
