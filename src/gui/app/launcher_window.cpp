/*
 * Runs the start window: it allows one instance, reads the update page, fills a progress bar by
 * timer and then acts on the version comparison. Start sets the order, and CompareVersions relies
 * on the online version that the page load left in the main window's state. The outcome is either
 * the main window, after a short notice, or a question that leads to the update choice or to the
 * program's exit.
 */
#include "gui/app/launcher_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>

#include "core/update/info_page.h"
#include "gui/app/app_state.h"
#include "gui/app/host.h"
#include "gui/app/main_window.h"
#include "gui/app/picture_button.h"
#include "gui/update/update_choice_window.h"
#include "gui/update/update_messages.h"

namespace lanyue {
namespace {

// the platform's visual style that stands for the forms' style switch
const QString kStyle = QStringLiteral("Fusion");

}  // namespace

LauncherWindow::LauncherWindow(MainWindow& main)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      main_(main),
      host_(main.GetHost()),
      progress_(new QProgressBar(this)),
      picture_(new PictureButton(this)),
      tickTimer_(new QTimer(this)) {
    setObjectName("LauncherWindow");
    setWindowTitle("澜岳");
    setFixedSize(255, 88);
    progress_->setObjectName("进度条2");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setGeometry(0, 0, 256, 24);
    picture_->setObjectName("图形按钮1");
    // The picture starts below the 24-pixel bar, and 24 + 64 fills the window's height of 88.
    picture_->setGeometry(0, 24, 255, 64);
    picture_->SetPicture(QPixmap(":/pictures/launcher.png"));
    // Mouse events pass through the picture to the window beneath it.
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tickTimer_->setObjectName("时钟1");
    connect(tickTimer_, &QTimer::timeout, this, &LauncherWindow::StartupUpdateCheck);
}

void LauncherWindow::Start() {
    QApplication::setStyle(QStyleFactory::create(kStyle));
    // OnlyInstance has already asked for the exit, so neither the window nor the timer may start.
    if (!OnlyInstance()) return;

    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Subtracting the window's own centre gives its top-left corner. On a free area of 1920 x 1080
    // at the origin, (959, 539) - (127, 43) = (832, 496).
    move(screen.center() - rect().center());
    show();
    host_.ProcessEvents();  // lets the window paint before the page read blocks

    // One step every 10 ms fills the bar in 100 ticks, so the comparison comes after about a
    // second at the earliest.
    tickTimer_->start(10);
    LoadUpdatePage();
}

bool LauncherWindow::OnlyInstance() {
    const QString own = host_.OwnFileName();
    // The program's own process is expected in the list, so only a second entry of the same name
    // means another instance.
    if (host_.ProcessNames().count(own) < 2) return true;
    host_.MessageBox(nullptr, "程序已经运行,编译者设置只允许运行一个窗口!", MessageFlags::Stop,
                     "如果有需要，请联系：墨川");
    host_.Exit(0);
    return false;
}

void LauncherWindow::LoadUpdatePage() {
    if (LoadInfoPage(SharedInfoPage()) == InfoLoadOutcome::NoConnection) {
        host_.MessageBox(this, UpdateText::kNoNetwork, MessageFlags::Information, UpdateText::kNoticeTitle);
        // The main window is given nothing to show, and the timer still goes on to
        // CompareVersions.
        return;
    }
    main_.ShowLoadedInfo(SharedInfoPage());
}

void LauncherWindow::StartupUpdateCheck() {
    // A tick that arrives once the bar is full is ignored, so the comparison is started from here
    // only once.
    if (position_ >= 100) return;
    progress_->setValue(++position_);
    if (position_ < 100) return;
    // Stopped before the comparison, which opens dialogs whose event loops would keep delivering
    // ticks.
    tickTimer_->stop();
    CompareVersions();
}

void LauncherWindow::CompareVersions() {
    // the value behind 标签28: empty until a page has been read (the label shows its
    // design caption until then)
    const QString online = main_.GetState().onlineVersion;
    if (SameVersion(main_.LocalVersion(), online)) {
        close();
        host_.SlideNotice(UpdateText::kUpToDate, 1000, SlideClose::Fade);
        main_.ShowUpToDateLabel();
        main_.ShowFromLauncher();
        return;
    }
    if (online.isEmpty()) {
        close();
        host_.SlideNotice(UpdateText::kOffline, 1000, SlideClose::Fade,
                          {UpdateText::kOfflineFrame, UpdateText::kOfflineText});
        main_.ShowFromLauncher();
        return;
    }
    main_.hide();
    QString text =
        StartupUpdateMessage(online, UpdateLinesOf(SharedInfoPage()), main_.GetState().permanentLink);
    // Closing the box or any answer but Yes ends the program; the main window was hidden above and
    // is not shown again here.
    if (host_.MessageBox(this, text, MessageFlags::YesNoInformation, UpdateText::kTitle) != Answer::Yes) {
        host_.Exit(0);
        return;
    }
    // The choice window lives on the stack, which works because exec returns only after it is
    // closed.
    UpdateChoiceWindow choice(host_, main_.GetState(), this);
    choice.exec();
}

}  // namespace lanyue
