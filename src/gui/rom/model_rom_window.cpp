#include "gui/rom/model_rom_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "core/update/info_page.h"
#include "gui/app/app_state.h"
#include "gui/app/host.h"
#include "gui/download/open_common_download_window.h"
#include "gui/rom/package_button.h"
#include "gui/rom/package_pictures.h"
#include "gui/text_convert.h"

namespace lanyue {
namespace {

const char* const kColumnWords[4] = {"第一列", "第二列", "第三列", "第四列"};
constexpr int kColumnLeft[4] = {16, 176, 336, 496};
constexpr int kShrunkHeight = 252;

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString ControlName(const PhoneModel& model, RomChannel channel, int column, const char* what) {
    return Utf8(model.name + ChannelOf(channel).word + kColumnWords[column] + what);
}

int Index(RomChannel channel) {
    return static_cast<int>(channel);
}

}  // namespace

ModelRomWindow::ModelRomWindow(Host& host, AppState& state, QWidget* mainWindow, const PhoneModel& model,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), state_(state), mainWindow_(mainWindow), model_(model) {
    setWindowTitle(Utf8(model_.caption));
    setFixedSize(model_.width, model_.height);
    BuildTabs();
    BuildLowerPart();

    fillTimer_ = new QTimer(this);
    fillTimer_->setObjectName(QStringLiteral("时钟4"));
    connect(fillTimer_, &QTimer::timeout, this, &ModelRomWindow::InitialFill);
    shrinkTimer_ = new QTimer(this);
    shrinkTimer_->setObjectName(QStringLiteral("时钟2"));
    connect(shrinkTimer_, &QTimer::timeout, this, &ModelRomWindow::ShrinkHeight);

    // Created: the main window steps aside until this window is gone.
    if (mainWindow_) mainWindow_->hide();
    for (auto& channel : packageButtons_) {
        for (auto& column : channel) {
            for (PackageButton* button : column) {
                button->SetHotPicture(PackageHotPicture());
                button->SetPressedPicture(PackagePressedPicture());
            }
        }
    }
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
    tabs_->setGeometry(2, 0, model_.width - 4, 200);
    for (RomChannel channel : {RomChannel::Development, RomChannel::Stable}) {
        const int ch = Index(channel);
        auto* page = new QWidget(tabs_);
        for (int column = 0; column < 4; ++column) {
            auto* label = new QLabel(page);
            label->setObjectName(ControlName(model_, channel, column, "标签"));
            label->setGeometry(kColumnLeft[column], 16, 136, 24);
            label->setAlignment(Qt::AlignCenter);
            versionLabels_[ch][column] = label;
            for (FlashKind kind : {FlashKind::Line, FlashKind::Card}) {
                auto* button = new PackageButton(page);
                button->setObjectName(ControlName(model_, channel, column, KindOf(kind).word.c_str()));
                button->setGeometry(kColumnLeft[column], kind == FlashKind::Line ? 72 : 128, 136, 40);
                button->SetPicture(PackagePicture(kind));
                connect(button, &QAbstractButton::clicked, this,
                        [this, channel, column, kind] { PackageClicked(channel, column, kind); });
                packageButtons_[ch][column][static_cast<int>(kind)] = button;
            }
        }
        tabs_->addTab(page, Utf8(ChannelOf(channel).tabCaption));
        // Each page's refresh button sits at the right end of the tab strip while its page shows.
        auto* refresh = new QPushButton(QStringLiteral("刷新下载地址"), tabs_);
        refresh->setObjectName(channel == RomChannel::Development ? QStringLiteral("按钮1")
                                                                  : QStringLiteral("按钮2"));
        refresh->setGeometry(model_.width - 4 - 106, 0, 104, 23);
        refresh->setVisible(channel == RomChannel::Development);
        connect(refresh, &QPushButton::clicked, this, [this, channel] { RefreshClicked(channel); });
        refreshButtons_[ch] = refresh;
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        for (int ch = 0; ch < 2; ++ch) refreshButtons_[ch]->setVisible(ch == index);
    });
    connect(tabs_, &QTabWidget::currentChanged, this, &ModelRomWindow::SelectChannel);

    busyPicture_ = new QLabel(this);
    busyPicture_->setObjectName(QStringLiteral("图片框1"));
    busyPicture_->setPixmap(BusyPicture());
    busyPicture_->setGeometry(170, 2, 20, 20);
    busyLabel_ = new QLabel(QStringLiteral("正在提取官网下载地址"), this);
    busyLabel_->setObjectName(QStringLiteral("透明标签1"));
    busyLabel_->setAttribute(Qt::WA_TranslucentBackground);
    busyLabel_->setGeometry(194, 2, 200, 20);
}

void ModelRomWindow::BuildLowerPart() {
    for (int column = 0; column < 4; ++column) {
        auto* caption = new QLabel(QStringLiteral("更新日期"), this);
        caption->setGeometry(kColumnLeft[column], 204, 56, 20);
        auto* date = new QLabel(this);
        date->setObjectName(QStringLiteral("标签%1").arg(14 + column));
        date->setGeometry(kColumnLeft[column] + 58, 204, 80, 20);
        dateLabels_[column] = date;
    }
    latestLabel_ = new QLabel(this);
    latestLabel_->setObjectName(QStringLiteral("标签1"));
    latestLabel_->setGeometry(16, 228, model_.width - 32, 20);

    noticeBox_ = new QPlainTextEdit(this);
    noticeBox_->setObjectName(QStringLiteral("编辑框1"));
    noticeBox_->setReadOnly(true);
    noticeBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    noticeBox_->setGeometry(16, 256, model_.width - 32, model_.height - 264);
    QString notice = Utf8(model_.notice[0] + "\r\n" + model_.notice[1]);
    noticeBox_->setPlainText(notice.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void ModelRomWindow::InitialFill() {
    fillTimer_->stop();
    ShowChannel(RomChannel::Development);
    ClearMissingPictures(RomChannel::Development);
    SetBusy(false);
}

void ModelRomWindow::ShrinkHeight() {
    shrinkTimer_->stop();
    setFixedHeight(kShrunkHeight);
}

void ModelRomWindow::SelectChannel(int tabIndex) {
    if (tabIndex != 0 && tabIndex != 1) return;
    const auto channel = static_cast<RomChannel>(tabIndex);
    SetBusy(true);
    for (auto& labels : versionLabels_) {
        for (QLabel* label : labels) label->clear();
    }
    if (model_.name == "小米3") {
        for (QLabel* label : dateLabels_) label->clear();
    }
    ShowChannel(channel);
    ClearMissingPictures(channel);
    SetBusy(false);
}

void ModelRomWindow::ShowChannel(RomChannel channel) {
    const int ch = Index(channel);
    ChannelFill fill = FillChannel(model_, channel);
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
            PackageButton* button = packageButtons_[ch][column][static_cast<int>(kind)];
            const std::string& file = kind == FlashKind::Line ? entry.lineFile : entry.cardFile;
            if (file.empty()) {
                button->ClearPicture();
            } else {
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
    refreshButtons_[Index(channel)]->setEnabled(false);
    ReloadInfoPageText(SharedInfoPage());
    reopen_ = true;
    emit ReopenRequested();
    close();
}

void ModelRomWindow::PackageClicked(RomChannel channel, int column, FlashKind kind) {
    const RomEntry& entry = entries_[Index(channel)][column];
    const bool line = kind == FlashKind::Line;
    const std::string& file = line ? entry.lineFile : entry.cardFile;
    if (file.empty()) {
        host_.MessageBox(this, QStringLiteral("未能找到该ROM又或是该ROM未公布下载,请尝试刷新下载地址！"),
                         MessageFlags::Information, QStringLiteral("墨川   提示你"));
        return;
    }
    const FlashKindInfo& info = KindOf(kind);
    state_.handOff.fileName = ToQString(file);
    state_.handOff.filter = Utf8(info.filter);
    state_.handOff.defaultSuffix = Utf8(info.suffix);
    state_.handOff.url = ToQString(line ? entry.lineUrl : entry.cardUrl);
    OpenCommonDownloadWindow(host_, state_);
}

}  // namespace lanyue
