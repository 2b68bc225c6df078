/*
 * Checks a flash package, lets the user pick a phone and a mode, and runs the flash with its
 * progress, log and result. The package check and the phone search run in the background at the
 * same time and may end in either order; each then updates the choices through ShowChoice, which
 * decides whether the start button is enabled. The confirmed request is copied into a FlashJob,
 * whose reports come back as Progressed, Output and Ended. Closing during a flash goes through a
 * question and waits for the running step.
 */
#include "gui/flash/flash_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

#include "gui/flash/flash_job.h"
#include "gui/flash/flash_texts.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/widgets/form.h"

namespace lanyue {

namespace {

constexpr const char* kNoPhoneText =
    "没有找到手机。线刷：请让手机进入 fastboot 模式（关机后同时按住音量下键和电源键）并用数据线连接；"
    "卡刷：请开机并打开 USB 调试。然后点“刷新”。";
constexpr const char* kPhoneFitsText = "手机与刷机包相符，可以刷机。";

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

FlashWindow::FlashWindow(Host& host, QString packagePath, QWidget* parent,
                         std::vector<std::string> extraSerials)
    : QWidget(parent, Qt::Window),
      host_(host),
      packagePath_(std::move(packagePath)),
      extraSerials_(std::move(extraSerials)),
      tools_(FindFlashTools()) {
    setWindowTitle(QStringLiteral("刷机"));
    // The rows below have fixed coordinates, so the window cannot be resized. The last row ends at
    // 590 + 44 = 634, within the height of 644.
    setFixedSize(600, 644);
    using K = ControlKind;
    const FormRow controls[] = {
        {"packageLabel",
         K::Label,
         {16, 12, 568, 20},
         QStringLiteral("刷机包：") + QFileInfo(packagePath_).fileName()},
        {"verdictLabel", K::Label, {16, 36, 568, 36}, QStringLiteral("正在检查刷机包…")},
        {"phoneCaption", K::Label, {16, 84, 48, 24}, QStringLiteral("手机：")},
        {"phoneBox", K::ComboBox, {64, 84, 400, 24}},
        {"refreshButton", K::Button, {474, 82, 110, 28}, QStringLiteral("刷新")},
        {"phoneLabel", K::Label, {16, 114, 568, 36}},
        {"toFastbootButton",
         K::Button,
         {16, 152, 180, 28},
         QStringLiteral("重启到 fastboot 模式"),
         ControlFlag::Hidden},
        {"modeCaption", K::Label, {16, 192, 72, 24}, QStringLiteral("刷机模式：")},
        {"modeBox", K::ComboBox, {88, 192, 240, 24}},
        {"modeLabel", K::Label, {16, 220, 568, 100}},
        {"startButton", K::Button, {16, 328, 120, 32}, QStringLiteral("开始刷机")},
        {"stepLabel", K::Label, {16, 372, 568, 20}},
        {"progressBar", K::ProgressBar, {16, 396, 568, 16}},
        {"figuresLabel", K::Label, {16, 416, 568, 20}},
        {"logBox", K::PlainTextEdit, {16, 442, 568, 140}},
        {"resultLabel", K::Label, {16, 590, 568, 44}},
    };
    const FormControls form = BuildForm(this, controls);
    packageLabel_ = form.Get<QLabel>("packageLabel");
    verdictLabel_ = form.Get<QLabel>("verdictLabel");
    phoneBox_ = form.Get<QComboBox>("phoneBox");
    refreshButton_ = form.Get<QPushButton>("refreshButton");
    phoneLabel_ = form.Get<QLabel>("phoneLabel");
    toFastbootButton_ = form.Get<QPushButton>("toFastbootButton");
    modeCaption_ = form.Get<QLabel>("modeCaption");
    modeBox_ = form.Get<QComboBox>("modeBox");
    modeLabel_ = form.Get<QLabel>("modeLabel");
    startButton_ = form.Get<QPushButton>("startButton");
    stepLabel_ = form.Get<QLabel>("stepLabel");
    progressBar_ = form.Get<QProgressBar>("progressBar");
    figuresLabel_ = form.Get<QLabel>("figuresLabel");
    logBox_ = form.Get<QPlainTextEdit>("logBox");
    resultLabel_ = form.Get<QLabel>("resultLabel");
    for (QLabel* label : {verdictLabel_, phoneLabel_, modeLabel_, resultLabel_}) label->setWordWrap(true);
    modeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A tool that floods its output must not grow the window's memory.
    logBox_->setMaximumBlockCount(2000);
    packageLabel_->setToolTip(packagePath_);
    // Stays disabled until ShowChoice finds a package, a phone and, for a line package, a mode
    // that allow a start.
    startButton_->setEnabled(false);
    modeBox_->setEnabled(false);
    clockTimer_ = AddFormTimer(this, "clockTimer", 0);

    // The three handlers touch widgets directly; they may because FlashJob posts them to this
    // window's thread.
    job_ = std::make_unique<FlashJob>(
        this, FlashJob::Listener{[this](const StepProgress& p) { Progressed(p); },
                                 [this](const QString& line) { Output(line); },
                                 [this](const FlashResult& result) { Ended(result); }});
    connect(refreshButton_, &QPushButton::clicked, this, &FlashWindow::Refresh);
    connect(startButton_, &QPushButton::clicked, this, &FlashWindow::StartFlash);
    connect(toFastbootButton_, &QPushButton::clicked, this, &FlashWindow::RebootPhoneToFastboot);
    connect(phoneBox_, &QComboBox::currentIndexChanged, this, [this] { ShowChoice(); });
    // ShowModeErases comes first because it also stores the new mode in the request; ShowChoice
    // then judges the start with that mode in place.
    connect(modeBox_, &QComboBox::currentIndexChanged, this, [this] {
        ShowModeErases();
        ShowChoice();
    });
    connect(clockTimer_, &QTimer::timeout, this, &FlashWindow::TickElapsed);

    const std::string path = packagePath_.toStdString();
    // The background work holds its own share of the flag, so the flag can still be read there
    // after the window has gone.
    std::shared_ptr<std::atomic<bool>> gone = gone_;
    // Reading the MD5 of a package of hundreds of megabytes and unpacking it take a while.
    ReadInBackground<PreparedPackage>(
        this,
        [path, gone] {
            PrepareOptions options;
            // Answers false as soon as the window is closed or destroyed, so the digest is not
            // asked to go on for a window nobody sees.
            options.digestProgress = [gone](int64_t, int64_t) { return !gone->load(); };
            return PreparePackage(path, options);
        },
        [this](PreparedPackage package) { PackageChecked(std::move(package)); });
    // Does not wait for the package: a phone list that arrives first is shown, and PackageChecked
    // chooses the default phone again once the package is known.
    Refresh();
}

// The flag is set before the wait, so background work can notice the end meanwhile. The job is
// joined while this window still exists, as it is the receiver the job posts to.
FlashWindow::~FlashWindow() {
    *gone_ = true;
    job_.reset();  // waits for a step still running
}

// Stays true until the job's queued end is handled on this thread, so it can still be true for a
// moment after the worker has finished.
bool FlashWindow::Running() const {
    return job_ && job_->Running();
}

void FlashWindow::Refresh() {
    // One search at a time, and none during a flash, as its result would replace the phones and
    // the selection.
    if (searching_ || Running()) return;
    searching_ = true;
    // The list is emptied before the box: clearing the box can emit an index change, which runs
    // ShowChoice, and ChosenPhone must not find old phones then.
    phones_.clear();
    phoneBox_->clear();
    refreshButton_->setEnabled(false);
    phoneLabel_->setText(QStringLiteral("正在查找手机…"));
    ShowChoice();
    // The search runs on another thread, so it gets copies and does not read the window's members.
    const FlashTools tools = tools_;
    const std::vector<std::string> extra = extraSerials_;
    std::shared_ptr<std::atomic<bool>> gone = gone_;
    ReadInBackground<std::vector<Phone>>(
        this, [tools, extra, gone] { return FindPhones(tools, extra, gone.get()); },
        [this](std::vector<Phone> phones) { PhonesFound(std::move(phones)); });
}

void FlashWindow::PackageChecked(PreparedPackage package) {
    // The package is moved into the request, so from here on it is read through the request and
    // not through the parameter.
    request_.emplace(std::move(package));
    const PreparedPackage& prepared = request_->Package();
    verdictLabel_->setText(PackageVerdictText(prepared));
    verdictLabel_->setStyleSheet(prepared.verdict.Ok() ? QString() : QStringLiteral("color: #b00000;"));
    const bool line = request_->Kind() == PackageKind::Line;
    modeCaption_->setVisible(line);
    modeBox_->setVisible(line);
    if (line) {
        // Adding the first item to an empty box selects it, which would run the handlers for a
        // mode nobody chose. With signals blocked the box is filled and set to the default, or to
        // no selection, and the display is updated once afterwards.
        modeBox_->blockSignals(true);
        for (FlashMode mode : request_->Modes()) {
            // The mode travels as the item's data, and ChosenMode casts it back, so the order of
            // the items is free to change.
            modeBox_->addItem(QString::fromUtf8(InfoOf(mode).title), static_cast<int>(mode));
            if (request_->DefaultMode() == mode) modeBox_->setCurrentIndex(modeBox_->count() - 1);
        }
        // The mode that erases everything is never chosen for the user.
        if (!request_->DefaultMode()) modeBox_->setCurrentIndex(-1);
        modeBox_->blockSignals(false);
        modeBox_->setEnabled(modeBox_->count() > 0);
    }
    ShowModeErases();
    // The phones may have been listed before the package was known, when the first was simply
    // selected; now the choice can go by what fits.
    ChooseDefaultPhone();
    ShowChoice();
    // Whichever of the package check and the phone search ends second emits the signal.
    // PhonesFound also emits it after each later search.
    if (!searching_) emit checked();
}

void FlashWindow::PhonesFound(std::vector<Phone> phones) {
    searching_ = false;
    phones_ = std::move(phones);
    refreshButton_->setEnabled(!Running());
    // Blocked so that ShowChoice does not run for a half-filled box. The rows are added in the
    // order of phones_, since ChosenPhone uses the row number as the index into that list.
    phoneBox_->blockSignals(true);
    phoneBox_->clear();
    for (const Phone& phone : phones_) phoneBox_->addItem(PhoneText(phone));
    phoneBox_->blockSignals(false);
    ChooseDefaultPhone();
    ShowChoice();
    if (request_) emit checked();
}

// The one phone that may take the package; with several that may, none: the user picks. With
// none that may, the first, so that the reason shows.
void FlashWindow::ChooseDefaultPhone() {
    if (phones_.empty()) return;
    int chosen = 0;
    // If only the second of three phones fits, index 1 is chosen; if the first and third fit, -1
    // leaves the choice open; if none fits, index 0 remains. Before the package is known the first
    // phone is taken.
    if (request_) {
        std::vector<int> fitting;
        for (size_t i = 0; i < phones_.size(); ++i)
            if (request_->Fits(phones_[i]).Ok()) fitting.push_back(static_cast<int>(i));
        if (fitting.size() == 1) chosen = fitting.front();
        if (fitting.size() > 1) chosen = -1;
    }
    // Emits a change only if the index differs, which is why the callers run ShowChoice themselves
    // afterwards.
    phoneBox_->setCurrentIndex(chosen);
}

// The pointer leads into phones_ and is valid only until the next search replaces the list. Null
// means that nothing is selected.
const Phone* FlashWindow::ChosenPhone() const {
    const int index = phoneBox_->currentIndex();
    if (index < 0 || index >= static_cast<int>(phones_.size())) return nullptr;
    return &phones_[static_cast<size_t>(index)];
}

std::optional<FlashMode> FlashWindow::ChosenMode() const {
    // The box is filled for line packages only, so a card package gives no mode here and is not
    // held up by that in ShowChoice.
    if (modeBox_->currentIndex() < 0) return std::nullopt;
    return static_cast<FlashMode>(modeBox_->currentData().toInt());
}

QString FlashWindow::ToolMissingText() const {
    // Which tools are needed is asked of the request, so before the package is checked nothing is
    // reported missing.
    if (!request_) return {};
    const FlashResult missing = request_->CheckTools(tools_);
    return missing.Ok() ? QString() : Utf8(missing.message);
}

// What the chosen plan does, from its steps.
void FlashWindow::ShowModeErases() {
    if (!request_ || !request_->Package().verdict.Ok()) {
        modeLabel_->clear();
        return;
    }
    // Stored first, because the effect and step lines below are read from the request. The result
    // is not used here; StartFlash asks Ready() before it goes on.
    if (const std::optional<FlashMode> mode = ChosenMode()) static_cast<void>(request_->ChooseMode(*mode));
    if (request_->Kind() == PackageKind::Line && !ChosenMode()) {
        modeLabel_->setText(QStringLiteral("请选择刷机模式。“全部清除”会清除手机上的全部数据和内部存储。"));
        return;
    }
    QString text = QStringLiteral("将会：");
    for (const std::string& line : request_->EffectLines()) text += QStringLiteral("\n· ") + Utf8(line);
    modeLabel_->setText(text);
    // Before the start, the log shows the steps the flash will take.
    if (!Running() && !result_) {
        // Replaces the whole log at each change of mode. Once a flash runs or has ended, the log
        // holds its output and is left alone.
        QString plan = QStringLiteral("刷机步骤：");
        for (const std::string& line : request_->StepLines()) plan += QStringLiteral("\n") + Utf8(line);
        logBox_->setPlainText(plan);
    }
}

// What the phone line says and whether a flash may start, from the package, the phones and the run.
void FlashWindow::ShowChoice() {
    const Phone* phone = ChosenPhone();
    bool ready = false;
    // Hidden by default; only the branch that judges a phone against the package can show it
    // again.
    toFastbootButton_->hide();
    // The order of the branches is the order of importance: missing tools hide every other
    // message, then come a running search, an empty list and a refused package. Only the branch
    // that checks a phone against the package can set ready.
    if (const QString missing = ToolMissingText(); !missing.isEmpty()) {
        phoneLabel_->setText(missing);
    } else if (searching_) {
        phoneLabel_->setText(QStringLiteral("正在查找手机…"));
    } else if (phones_.empty()) {
        phoneLabel_->setText(QString::fromUtf8(kNoPhoneText));
    } else if (phone != nullptr && request_ && !request_->Package().verdict.Ok()) {
        phoneLabel_->clear();  // the package's verdict above says why nothing can start
    } else if (phone != nullptr && request_) {
        const FlashResult fits = request_->Fits(*phone);
        // The request is told of the phone before it is asked about the battery. A low battery
        // adds a warning but does not prevent the start.
        request_->SetPhone(*phone);
        QString text = fits.Ok() ? QString::fromUtf8(kPhoneFitsText) : Utf8(fits.message);
        if (fits.Ok() && request_->BatteryLow())
            text += QStringLiteral("\n") + Utf8(request_->BatteryWarning());
        phoneLabel_->setText(text);
        ready = fits.Ok();
        // Offered whether or not the phone fits as it is: a phone running normally with USB
        // debugging can be restarted into the mode a line package needs.
        toFastbootButton_->setVisible(request_->Kind() == PackageKind::Line &&
                                      phone->mode == PhoneMode::Adb && phone->Usable());
    } else if (phone == nullptr && request_ && !phones_.empty()) {
        phoneLabel_->setText(QStringLiteral("找到多部手机，请选择要刷机的那一部。"));
    } else {
        phoneLabel_->clear();
    }
    // For a line package a fitting phone is not enough; a mode must be selected as well.
    if (request_ && request_->Kind() == PackageKind::Line && !ChosenMode()) ready = false;
    phoneBox_->setEnabled(!Running());
    // A stored result keeps the button disabled, and nothing here clears it again: one window
    // carries out one flash, and a second needs a new window.
    startButton_->setEnabled(ready && !Running() && !result_);
}

void FlashWindow::StartFlash() {
    const Phone* chosen = ChosenPhone();
    if (!request_ || chosen == nullptr || Running() || result_) return;
    // A copy, because the pointer leads into phones_ and events are still handled while the
    // question below is open.
    const Phone phone = *chosen;
    request_->SetPhone(phone);
    if (const std::optional<FlashMode> mode = ChosenMode()) static_cast<void>(request_->ChooseMode(*mode));
    if (!request_->Ready().Ok()) return;
    // Qt would break "tcp:127.0.0.1:5554" after its colon: a word joiner keeps the serial whole.
    QString question = Utf8(request_->Confirmation()) + QStringLiteral("\n\n确定开始刷机吗？");
    static const QRegularExpression colonBeforeDigit(QStringLiteral(":(?=[0-9])"));
    question.replace(colonBeforeDigit, QStringLiteral(":\u2060"));
    const Answer answer = host_.MessageBox(
        this, question, MessageFlags::OkCancel | MessageFlags::Warning | MessageFlags::DefaultSecond,
        QStringLiteral("确认刷机"));
    // No result is stored on a refusal, so the start button stays usable and the user can try
    // again.
    if (answer != Answer::Ok) {
        SetResult(QStringLiteral("已取消，手机上没有写入任何内容。"), true);
        return;
    }
    SetResult(QStringLiteral("正在刷机，请勿断开手机，也不要关闭电脑。"), true);
    logBox_->appendPlainText(
        QStringLiteral("开始刷机：%1 → %2").arg(QFileInfo(packagePath_).fileName(), Utf8(phone.serial)));
    const FlashTools tools = tools_;
    // The thread works on its own copy of the request, so later calls of SetPhone or ChooseMode on
    // the window's request do not reach the running flash.
    job_->Start([tools, request = *request_](const FlashCallbacks& callbacks, const FlashStop& stop) {
        return request.Run(tools, callbacks, stop);
    });
    // Index 0 means that no step has been reported: TickElapsed shows nothing yet, and the first
    // step's index differs from it and restarts the clock.
    step_ = {};
    stepClock_.start();
    clockTimer_->start(500);
    refreshButton_->setEnabled(false);
    modeBox_->setEnabled(false);
    // Called after the job has started, when Running() is already true, so that it disables the
    // phone box and the start button.
    ShowChoice();
}

void FlashWindow::RebootPhoneToFastboot() {
    const Phone* phone = ChosenPhone();
    if (phone == nullptr || phone->mode != PhoneMode::Adb || Running()) return;
    const FlashTools tools = tools_;
    const std::string serial = phone->serial;
    // Disabled until the answer comes, so the command is not sent twice.
    toFastbootButton_->setEnabled(false);
    ReadInBackground<bool>(
        this, [tools, serial] { return RebootToBootloader(tools, serial); },
        [this](bool sent) {
            toFastbootButton_->setEnabled(true);
            // The phone is not searched for again by itself, since it needs time to restart; the
            // text asks the user to refresh.
            phoneLabel_->setText(sent ? QStringLiteral("手机正在重启到 fastboot 模式，进入后请点“刷新”。")
                                      : QStringLiteral("无法让手机重启到 fastboot 模式，请手动进入。"));
        });
}

void FlashWindow::Progressed(const StepProgress& progress) {
    // The clock measures one step, so it restarts when the step number changes and not at each
    // report.
    if (progress.index != step_.index) stepClock_.restart();
    step_ = progress;
    stepLabel_->setText(StepText(progress));
    double part = 0;
    if (progress.finished)
        part = 1;
    else if (progress.bytesTotal > 0)
        part = static_cast<double>(progress.bytesSent) / static_cast<double>(progress.bytesTotal);
    // Each step has an equal share of the bar. With 150 of 300 MB sent in step 3 of 7, the value
    // is 100 * (2 + 0.5) / 7 = 35.7, cut to 35. A count of 0 would divide by zero and is skipped.
    if (progress.count > 0)
        progressBar_->setValue(static_cast<int>(100.0 * (progress.index - 1 + part) / progress.count));
    TickElapsed();
}

void FlashWindow::TickElapsed() {
    if (step_.index == 0) return;
    // Between reports the window's own clock keeps the seconds moving: with 3.0 reported and 4.2
    // on the clock, 4 is shown. A finished step keeps its reported time.
    const double clock = step_.finished ? 0.0 : static_cast<double>(stepClock_.elapsed()) / 1000.0;
    figuresLabel_->setText(StepFiguresText(step_, std::max(step_.elapsedSeconds, clock)));
}

void FlashWindow::Output(const QString& line) {
    logBox_->appendPlainText(line);
}

void FlashWindow::Ended(const FlashResult& result) {
    // Stored before ShowChoice runs, which reads it to keep the start button disabled.
    result_ = result;
    clockTimer_->stop();
    TickElapsed();
    // After a failure the bar stays where the flash stopped.
    if (result.Ok()) progressBar_->setValue(100);
    SetResult(Utf8(result.message), result.Ok());
    logBox_->appendPlainText(Utf8(result.message));
    refreshButton_->setEnabled(true);
    ShowChoice();
    emit finished();
    // Set when the user agreed to close during a step; this is where that wait ends.
    if (closeWhenEnded_) ShowResultAndClose();
}

void FlashWindow::SetResult(const QString& text, bool good) {
    resultLabel_->setText(text);
    resultLabel_->setStyleSheet(good ? QString() : QStringLiteral("color: #b00000;"));
}

void FlashWindow::closeEvent(QCloseEvent* event) {
    // The second condition also keeps the window open while the result is being told, when the job
    // has ended but the close is still to come.
    if (!Running() && !closeWhenEnded_) {
        *gone_ = true;
        event->accept();
        return;
    }
    event->ignore();
    // The user has already agreed to close, so a further attempt does not ask again.
    if (closeWhenEnded_) return;
    // While the question is open no further step starts; the running one goes on.
    job_->Hold(true);
    const Answer answer =
        host_.MessageBox(this, CloseWhileRunningText(step_),
                         MessageFlags::YesNo | MessageFlags::Warning | MessageFlags::DefaultSecond,
                         QStringLiteral("正在刷机"));
    if (answer != Answer::Yes) {
        // Without this the flash would wait before its next step for good.
        job_->Hold(false);
        return;
    }
    // Stop comes before the hold is released; the other way round the next step could begin in
    // between.
    job_->Stop();
    job_->Hold(false);
    closeWhenEnded_ = true;
    // Ended ran during the question, when closeWhenEnded_ was not yet set, and so did not close
    // the window; no other end will follow to do it.
    if (!Running()) {
        // The flash ended while the question was open: its result is told before the window goes.
        ShowResultAndClose();
        return;
    }
    SetResult(QStringLiteral("正在等待当前步骤完成，完成后停止刷机并关闭窗口…"), false);
}

// The window closes on the user's word only once the result has been told: every end of a
// flash is seen.
void FlashWindow::ShowResultAndClose() {
    if (result_) {
        const bool good = result_->Ok();
        static_cast<void>(
            host_.MessageBox(this, Utf8(result_->message),
                             MessageFlags::Ok | (good ? MessageFlags::Information : MessageFlags::Warning),
                             QStringLiteral("刷机结果")));
    }
    // Cleared so that closeEvent accepts the close that follows.
    closeWhenEnded_ = false;
    // Closes from the event loop, after the current handler has returned, as this can be running
    // inside closeEvent itself.
    QTimer::singleShot(0, this, &QWidget::close);
}

}  // namespace lanyue
