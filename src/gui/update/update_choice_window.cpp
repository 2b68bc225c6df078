/*
 * Builds a fixed-size dialog from a control table and wires its three buttons: one hides the
 * dialog and runs the download window over it, one opens the permanent link and closes, one copies
 * that link and locks itself for two seconds. Both accept and reject pass through done, which asks
 * the host to exit, so closing by button or by title bar ends alike.
 */
#include "gui/update/update_choice_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "core/config/endpoints.h"
#include "core/update/update_file_check.h"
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
    // Where the user decides: a build that cannot tell the publisher's release from another says
    // so here. The choice stays the user's.
    const QString keyWarning = QString::fromStdString(UpdateKeyWarning(ActiveEndpoints().updatePublicKey));
    // The buttons end at y 136, inside 168. The warning label spans 146 to 186 and needs the
    // taller 196.
    setFixedSize(349, keyWarning.isEmpty() ? 168 : 196);
    using K = ControlKind;
    const FormRow controls[] = {
        {"标签1", K::Label, {10, 16, 329, 20}, "温馨提示：如果软件无法自动更新，请选择下载网页更新方式"},
        {"编辑框1", K::LineEdit, {10, 48, 329, 26}, state_.PermanentLink()},
        {"按钮1", K::Button, {10, 100, 100, 36}, "软件自动更新"},
        {"按钮2", K::Button, {118, 100, 122, 36}, "打开下载网页更新"},
        {"按钮3", K::Button, {248, 100, 91, 36}, "复制下载地址"},
    };
    const FormControls form = BuildForm(this, controls);
    if (!keyWarning.isEmpty()) {
        auto* warning =
            static_cast<QLabel*>(AddControl(this, {"标签2", K::Label, {10, 146, 329, 40}, keyWarning}));
        warning->setWordWrap(true);
        QPalette palette = warning->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        warning->setPalette(palette);
    }
    form.Get<QLineEdit>("编辑框1")->setReadOnly(true);
    // Push buttons in a dialog are auto-default, so Enter in the address box would otherwise press
    // one of them.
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
    // Hidden, not closed: closing would reach done and end the program, and this dialog is the
    // parent of the download window.
    hide();
    // The save dialog comes first; cancelled, it ends the program without the window showing.
    auto* download = new UpdateDownloadWindow(host_, state_, this);
    if (download->Open()) {
        host_.OpenWindow(download, {.over = this});
    } else {
        // Open has already called reject here, which asked the host to exit. The host was never
        // given this window, so it is deleted at once.
        delete download;
    }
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
    // The timer is not single-shot; without this it would fire again every two seconds.
    copyUnlockTimer_->stop();
    copyButton_->setEnabled(true);
}

void UpdateChoiceWindow::done(int result) {
    host_.Exit(0);
    QDialog::done(result);
}

}  // namespace lanyue
