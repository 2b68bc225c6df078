// The main window's software menu: 按钮9, 按钮6, the roll-down menu 卷帘式菜单1 and its
// collapse timer 时钟10.
#include <QPushButton>
#include <QTimer>
#include <QToolBox>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/centre/software_menu.h"
#include "gui/shell/main_window.h"
#include "gui/widgets/form.h"

namespace lanyue {
namespace {

// Counted from the click that expands the menu, so the 160 ms roll is part of it.
constexpr int kCollapseAfterMs = 18000;
constexpr int kRollMs = 160;

}  // namespace

// Fills the menu and wires its buttons, timer and animation. BuildTopRows must have run first,
// because softwareMenu_, 按钮9 and 按钮6 come from there.
void MainWindow::BuildSoftwareMenu() {
    expandMenuButton_ = FindControl<QPushButton>(this, "按钮9");
    collapseMenuButton_ = FindControl<QPushButton>(this, "按钮6");
    menuCollapseTimer_ = AddFormTimer(this, "时钟10", 0);
    // The items fill the 128 wide menu: no side padding of the skin's buttons.
    softwareMenu_->setStyleSheet(QStringLiteral("QPushButton { padding-left: 0px; padding-right: 0px; }"));
    const auto groups = SoftwareMenuGroups();
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        // Each page belongs to the menu and each entry to its page, so Qt deletes them all along
        // with the menu.
        auto* page = new QWidget(softwareMenu_);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(1);
        const auto items = groups[static_cast<size_t>(g)].items;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            auto* entry = new QPushButton(QString::fromUtf8(items[static_cast<size_t>(i)].caption), page);
            entry->setObjectName(entry->text());
            entry->setFlat(true);
            entry->setCursor(Qt::PointingHandCursor);
            // Both indexes are captured by value. The receiver looks them up again in
            // SoftwareMenuGroups(), so the numbers must follow the order of that list.
            connect(entry, &QPushButton::clicked, this, [this, g, i] { emit softwareMenuItemChosen(g, i); });
            column->addWidget(entry);
        }
        // The stretch takes the spare height and keeps the entries together at the top of the
        // page.
        column->addStretch();
        softwareMenu_->addItem(page, QString::fromUtf8(groups[static_cast<size_t>(g)].title));
    }
    // The menu rolls down to its full height; a collapse cuts the roll short.
    menuRoll_ = new QVariantAnimation(this);
    menuRoll_->setDuration(kRollMs);
    // Only the height follows the animation. With an end value of 200 and Qt's default linear
    // easing, the menu is about 100 high after 80 ms.
    connect(menuRoll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& height) {
        softwareMenu_->resize(softwareMenu_->width(), height.toInt());
    });

    connect(expandMenuButton_, &QPushButton::clicked, this, &MainWindow::ExpandSoftwareMenu);
    connect(collapseMenuButton_, &QPushButton::clicked, this, &MainWindow::CollapseSoftwareMenu);
    connect(menuCollapseTimer_, &QTimer::timeout, this, &MainWindow::SoftwareMenuTick);
}

void MainWindow::ExpandSoftwareMenu() {
    // Starting a timer that already runs restarts it, so each expansion gets the full 18 seconds.
    menuCollapseTimer_->start(kCollapseAfterMs);
    expandMenuButton_->hide();
    collapseMenuButton_->show();
    // During a roll the widget has only a partial height, say 90 of 200, and taking that as the
    // target would shrink the menu for good. The animation's end value still holds the 200.
    const int fullHeight = menuRoll_->state() == QAbstractAnimation::Running ? menuRoll_->endValue().toInt()
                                                                             : softwareMenu_->height();
    menuRoll_->stop();
    menuRoll_->setStartValue(0);
    menuRoll_->setEndValue(fullHeight);
    // Set to zero before show(), or the menu would appear at full height for a moment before
    // rolling.
    softwareMenu_->resize(softwareMenu_->width(), 0);
    softwareMenu_->show();
    // The open menu reaches over the tools entry of the model row, so it has to stand above its
    // siblings.
    softwareMenu_->raise();
    menuRoll_->start();
    emit softwareCentreChosen();
}

// Serves both 按钮6 and the timer. After a click the timer still runs, and its tick then finds the
// menu already hidden.
void MainWindow::CollapseSoftwareMenu() {
    collapseMenuButton_->hide();
    expandMenuButton_->show();
    if (menuRoll_->state() == QAbstractAnimation::Running) {
        menuRoll_->stop();
        // The hidden menu must keep its full height, because the next expansion reads its target
        // from there.
        softwareMenu_->resize(softwareMenu_->width(), menuRoll_->endValue().toInt());
    }
    softwareMenu_->hide();
}

void MainWindow::SoftwareMenuTick() {
    // A QTimer repeats until stopped, so this makes the collapse happen once per expansion.
    menuCollapseTimer_->stop();
    CollapseSoftwareMenu();
}

}  // namespace lanyue
