#include "gui/update/update_choice_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/update/update_download_window.h"
#include "gui/update/update_messages.h"
#include "gui/widgets/form.h"

namespace lanyue {

UpdateChoiceWindow::UpdateChoiceWindow(Host& host, AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      host_(host),
      state_(state),
      copyUnlockTimer_(AddFormTimer(this, "时钟1", 0)) {
    setObjectName("UpdateChoiceWindow");
    setWindowTitle("请选择更新方式");
    setFixedSize(349, 168);
    using K = ControlKind;
    const FormRow controls[] = {
        {"标签1", K::Label, {10, 16, 329, 20}, "温馨提示：如果软件无法自动更新，请选择下载网页更新方式"},
        {"编辑框1", K::LineEdit, {10, 48, 329, 26}, state_.PermanentLink()},
        {"按钮1", K::Button, {10, 100, 100, 36}, "软件自动更新"},
        {"按钮2", K::Button, {118, 100, 122, 36}, "打开下载网页更新"},
        {"按钮3", K::Button, {248, 100, 91, 36}, "复制下载地址"},
    };
    const FormControls form = BuildForm(this, controls);
    form.Get<QLineEdit>("编辑框1")->setReadOnly(true);
    for (const char* name : {"按钮1", "按钮2", "按钮3"}) form.Get<QPushButton>(name)->setAutoDefault(false);
    openPageButton_ = form.Get<QPushButton>("按钮2");
    copyButton_ = form.Get<QPushButton>("按钮3");
    connect(form.Get<QPushButton>("按钮1"), &QPushButton::clicked, this,
            &UpdateChoiceWindow::AutoUpdateClicked);
    connect(openPageButton_, &QPushButton::clicked, this, &UpdateChoiceWindow::OpenPageClicked);
    connect(copyButton_, &QPushButton::clicked, this, &UpdateChoiceWindow::CopyLinkClicked);
    connect(copyUnlockTimer_, &QTimer::timeout, this, &UpdateChoiceWindow::CopyUnlockTick);
}

void UpdateChoiceWindow::AutoUpdateClicked() {
    hide();
    UpdateDownloadWindow download(host_, state_, this);
    if (download.Open()) download.exec();
}

void UpdateChoiceWindow::OpenPageClicked() {
    host_.OpenAddress(state_.PermanentLink());
    accept();
}

void UpdateChoiceWindow::CopyLinkClicked() {
    host_.SetClipboardText(state_.PermanentLink());
    copyButton_->setEnabled(false);
    host_.SlideNotice(UpdateText::kLinkCopied, 1000, SlideClose::Fade);
    copyUnlockTimer_->start(2000);
}

void UpdateChoiceWindow::CopyUnlockTick() {
    copyUnlockTimer_->stop();
    copyButton_->setEnabled(true);
}

void UpdateChoiceWindow::done(int result) {
    host_.Exit(0);
    QDialog::done(result);
}

}  // namespace lanyue
