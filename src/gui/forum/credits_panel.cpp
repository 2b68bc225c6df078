#include "gui/forum/credits_panel.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "core/forum/forum_credits.h"
#include "gui/forum/forum_pictures.h"
#include "gui/host/page_reader.h"
#include "gui/host/text_convert.h"
#include "gui/widgets/form.h"

namespace lanyue {
namespace {

using K = ControlKind;

const FormRow kStrip[] = {
    {"creditPanel", K::Label, {0, 286, 760, 52}},       {"图片框4", K::Label, {0, 288, 24, 24}},
    {"标签19", K::Label, {24, 288, 208, 24}, "用户名"}, {"标签20", K::Label, {528, 288, 224, 24}, "用户组"},
    {"标签7", K::Label, {0, 312, 120, 24}, "经验"},     {"标签8", K::Label, {120, 312, 128, 24}, "积分"},
    {"标签9", K::Label, {248, 312, 112, 24}, "威望"},   {"标签10", K::Label, {360, 312, 152, 24}, "掌声"},
    {"标签11", K::Label, {512, 312, 112, 24}, "米粒"},  {"标签12", K::Label, {624, 312, 128, 24}, "活动币"},
};
constexpr const char* kCreditLabels[6] = {"标签7", "标签8", "标签9", "标签10", "标签11", "标签12"};

}  // namespace

ForumCreditsPanel::ForumCreditsPanel(QWidget* window) : QObject(window), window_(window) {
    const FormControls form = BuildForm(window, kStrip);
    form.Get("creditPanel")->setProperty("skinRole", "panel");
    avatar_ = form.Get<QLabel>("图片框4");
    avatar_->setScaledContents(true);
    userName_ = form.Get<QLabel>("标签19");
    userGroup_ = form.Get<QLabel>("标签20");
    for (int i = 0; i < 6; ++i) credits_[i] = form.Get<QLabel>(kCreditLabels[i]);
    userName_->setIndent(8);
    userGroup_->setIndent(8);
    for (QLabel* label : credits_) label->setIndent(8);

    watchdog_ = AddFormTimer(window, "时钟11", 1);
    reload_ = AddFormTimer(window, "时钟12", 0);
    connect(watchdog_, &QTimer::timeout, this, &ForumCreditsPanel::WatchdogTick);
    connect(reload_, &QTimer::timeout, this, &ForumCreditsPanel::ReloadTick);
}

void ForumCreditsPanel::Load() {
    // The reads run on a worker now, so the watchdog sees the placeholder for the whole
    // read: one load at a time, or every tick would start another request.
    if (loading_) return;
    loading_ = true;
    ReadInBackground<ForumCredits>(
        window_, [] { return FetchForumCredits(); },
        [this](ForumCredits credits) {
            loading_ = false;
            Show(credits);
        });
}

void ForumCreditsPanel::Show(const ForumCredits& credits) {
    const ForumCreditsLabels labels = CreditsLabels(credits);
    for (int i = 0; i < 6; ++i) credits_[i]->setText(ToQString(labels.credits[static_cast<size_t>(i)]));
    userName_->setText(ToQString(labels.userName));
    userGroup_->setText(ToQString(labels.userGroup));
    filled_ = true;
    // A completed load never leaves the placeholder, so the watchdog has nothing left to do;
    // stopping it spares the UI thread a wake-up every millisecond for the rest of the run.
    watchdog_->stop();

    if (credits.avatarPath.empty()) {
        avatar_->clear();
        return;
    }
    avatarLoading_ = true;
    ReadInBackground<std::string>(
        window_, [path = credits.avatarPath] { return FetchForumAvatar(path); },
        [this](std::string bytes) {
            avatarLoading_ = false;
            avatar_->setPixmap(PictureFromBytes(bytes));
        });
}

void ForumCreditsPanel::WatchdogTick() {
    // Until a load has filled the strip, the placeholder "用户名" stands.
    if (!filled_ && !loading_) reload_->start(1);
}

void ForumCreditsPanel::ReloadTick() {
    reload_->stop();
    Load();
}

}  // namespace lanyue
