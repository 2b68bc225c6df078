#include "gui/update/update_choice_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "gui/app/app_state.h"
#include "gui/app/host.h"
#include "gui/update/update_messages.h"

namespace lanyue {

UpdateChoiceWindow::UpdateChoiceWindow(Host& host, AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      host_(host),
      state_(state),
      autoUpdateButton_(new QPushButton("软件自动更新", this)),
      openPageButton_(new QPushButton("打开下载网页更新", this)),
      copyButton_(new QPushButton("复制下载地址", this)),
      hintLabel_(new QLabel("温馨提示：如果软件无法自动更新，请选择下载网页更新方式", this)),
      linkEdit_(new QLineEdit(this)),
      copyUnlockTimer_(new QTimer(this)) {
    setObjectName("UpdateChoiceWindow");
    setWindowTitle("请选择更新方式");
    setFixedSize(349, 168);

    hintLabel_->setObjectName("标签1");
    hintLabel_->setGeometry(10, 16, 329, 20);
    linkEdit_->setObjectName("编辑框1");
    linkEdit_->setGeometry(10, 48, 329, 26);
    linkEdit_->setReadOnly(true);
    autoUpdateButton_->setObjectName("按钮1");
    autoUpdateButton_->setGeometry(10, 100, 100, 36);
    autoUpdateButton_->setAutoDefault(false);
    openPageButton_->setObjectName("按钮2");
    openPageButton_->setGeometry(118, 100, 122, 36);
    openPageButton_->setAutoDefault(false);
    copyButton_->setObjectName("按钮3");
    copyButton_->setGeometry(248, 100, 91, 36);
    copyButton_->setAutoDefault(false);
    copyUnlockTimer_->setObjectName("时钟1");

    linkEdit_->setText(state_.permanentLink);
    connect(openPageButton_, &QPushButton::clicked, this, &UpdateChoiceWindow::OpenPageClicked);
    connect(copyButton_, &QPushButton::clicked, this, &UpdateChoiceWindow::CopyLinkClicked);
    connect(copyUnlockTimer_, &QTimer::timeout, this, &UpdateChoiceWindow::CopyUnlockTick);
}

void UpdateChoiceWindow::OpenPageClicked() {
    host_.OpenAddress(state_.permanentLink);
    accept();
}

void UpdateChoiceWindow::CopyLinkClicked() {
    host_.SetClipboardText(state_.permanentLink);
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
