/*
 * Runs the start-up sequence in a small frameless window. Start gives up if another instance is
 * running; otherwise it shows the window, starts the tick timer and has the update page read in
 * the background. The end of that read sets loaded_, which lets the ticks move the bar, and the
 * full bar leads to CompareVersions. The page is handed to the main window's state, and the
 * comparison reads it from there.
 */
#include "gui/shell/launcher_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>

#include "core/update/info_page.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/look/pictures.h"
#include "gui/shell/main_window.h"
#include "gui/update/update_choice_window.h"
#include "gui/update/update_messages.h"
#include "gui/widgets/form.h"
#include "gui/widgets/picture_button.h"

namespace lanyue {
namespace {

// the platform's visual style that stands for the forms' style switch
const QString kStyle = QStringLiteral("Fusion");

}  // namespace

LauncherWindow::LauncherWindow(MainWindow& main)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      main_(main),
      host_(main.GetHost()),
      tickTimer_(AddFormTimer(this, "时钟1", 0)) {
    setObjectName("LauncherWindow");
    setWindowTitle("澜岳");
    setFixedSize(255, 88);
    const FormRow controls[] = {
        {"进度条2", ControlKind::ProgressBar, {0, 0, 256, 24}},
        {"图形按钮1", ControlKind::PictureButton, {0, 24, 255, 64}},
    };
    const FormControls form = BuildForm(this, controls);
    progress_ = form.Get<QProgressBar>("进度条2");
    auto* picture = form.Get<PictureButton>("图形按钮1");
    picture->SetPicture(UncachedPicture(":/pictures/launcher.png"));
    // The button only serves as a picture here: mouse events pass it by, so it shows no hover or
    // pressed face.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(tickTimer_, &QTimer::timeout, this, &LauncherWindow::StartupUpdateCheck);
}

void LauncherWindow::Start() {
    QApplication::setStyle(QStyleFactory::create(kStyle));
    if (!OnlyInstance()) return;

    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    move(screen.center() - rect().center());
    show();

    // The timer may run before the page is in, since ticks do nothing until loaded_ is set.
    tickTimer_->start(10);
    LoadUpdatePage();
}

bool LauncherWindow::OnlyInstance() {
    const QString own = host_.OwnFileName();
    // The count includes this process, so 1 is the normal case and 2 means another one is running.
    if (host_.ProcessNames().count(own) < 2) return true;
    host_.MessageBox(nullptr, "程序已经运行,编译者设置只允许运行一个窗口!", MessageFlags::Stop,
                     "如果有需要，请联系：墨川");
    host_.Exit(0);
    // Makes Start return before it shows the window or begins the page read.
    return false;
}

void LauncherWindow::LoadUpdatePage() {
    struct Load {
        InfoLoadOutcome outcome;
        InfoPage page;
    };
    ReadInBackground<Load>(
        this,
        [] {
            Load load;
            // Fills a Load of its own and touches no member; the window's data changes only in the
            // second function.
            load.outcome = LoadInfoPage(load.page);
            return load;
        },
        [this](Load load) {
            if (load.outcome == InfoLoadOutcome::NoConnection) {
                // Answered before the bar runs on: its end closes this window, the box's owner,
                // and shows the main window.
                host_.MessageBox(this, UpdateText::kNoNetwork, MessageFlags::Information,
                                 UpdateText::kNoticeTitle);
                // Set after a failed read as well, or the bar would never move and the main window
                // would never appear.
                loaded_ = true;
                return;
            }
            loaded_ = true;
            main_.ShowLoadedInfo(std::move(load.page));
        });
}

void LauncherWindow::StartupUpdateCheck() {
    // The bar starts once the update page is in: the check compares what it brought.
    if (!loaded_ || position_ >= 100) return;
    // One step for each 10 ms tick, so a hundred steps take about a second.
    progress_->setValue(++position_);
    if (position_ < 100) return;
    // Stopped before the comparison, which can open a message box, so that no more ticks arrive
    // meanwhile.
    tickTimer_->stop();
    CompareVersions();
}

void LauncherWindow::CompareVersions() {
    // the value behind 标签28: empty until a page has been read (the label shows its
    // design caption until then)
    const QString online = main_.GetState().OnlineVersion();
    const UpdateStanding standing = StandingOf(main_.LocalVersion(), online);
    if (NothingToOffer(standing)) {
        close();
        host_.SlideNotice(UpdateText::kUpToDate, 1000, SlideClose::Fade);
        main_.ShowUpToDateLabel();
        main_.ShowFromLauncher();
        return;
    }
    if (standing == UpdateStanding::Offline) {
        close();
        ShowOfflineNotice(host_);
        main_.ShowFromLauncher();
        return;
    }
    main_.hide();
    QString text = StartupUpdateMessage(online, UpdateLinesOf(main_.GetState().infoPage),
                                        main_.GetState().PermanentLink());
    // Any answer but Yes ends the program, so the main window is not shown with the offer
    // declined.
    if (host_.MessageBox(this, text, MessageFlags::YesNoInformation, UpdateText::kTitle) != Answer::Yes) {
        host_.Exit(0);
        return;
    }
    // This window stays open here, because it is the parent of the choice window.
    host_.OpenWindow(new UpdateChoiceWindow(host_, main_.GetState(), this), {.over = this});
}

}  // namespace lanyue
