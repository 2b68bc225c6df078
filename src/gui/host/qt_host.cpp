#include "gui/host/qt_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

#include "gui/host/dialog_mapping.h"
#include "gui/host/process_list.h"
#include "gui/host/slide_notice.h"
#include "gui/host/window_opening.h"

namespace lanyue {

TrayEvent TrayEventOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return TrayEvent::Click;
        case QSystemTrayIcon::DoubleClick:
            return TrayEvent::DoubleClick;
        case QSystemTrayIcon::MiddleClick:
            return TrayEvent::MiddleClick;
        case QSystemTrayIcon::Context:
            return TrayEvent::ContextMenu;
        default:
            return TrayEvent::Other;
    }
}

namespace {

// Dialogs open over the middle of the window that asked, even one the window manager has
// not placed yet.
// Centres `dialog` over its window; a window not shown yet (a download window asking before it
// appears) lends the place of the nearest shown window it stands on, or of the active window.
void CentreOn(QWidget* dialog, QWidget* parent, bool fitFirst = true) {
    QWidget* anchor = parent ? parent->window() : nullptr;
    while (anchor != nullptr && !anchor->isVisible())
        anchor = anchor->parentWidget() ? anchor->parentWidget()->window() : nullptr;
    if (anchor == nullptr && parent != nullptr) anchor = QApplication::activeWindow();
    if (anchor == nullptr || anchor == dialog) return;
    if (fitFirst) dialog->adjustSize();
    const QRect over = anchor->frameGeometry();
    dialog->move(over.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// A file dialog's list writes sizes and dates in the session's locale (an English desktop gives
// "14 Dec" and "KiB"), and Qt's Chinese translation has no word for a folder's type ("Folder");
// shown through this, they are in the program's own Chinese, like every other text of it.
class ProgramLocaleFileTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kSizeColumn && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
        if (index.column() == kTypeColumn && files->isDir(source)) return QStringLiteral("文件夹");
        if (index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// The file list of `dialog` in the program's texts, its type and date columns as wide as what
// they hold (Qt gives the date a fixed width that cuts "2013/11/22 10:05" to "2013/1… 10:05").
void ShowFilesInProgramTexts(QFileDialog& dialog) {
    dialog.setProxyModel(new ProgramLocaleFileTexts(&dialog));
    if (auto* list = dialog.findChild<QTreeView*>()) {
        list->header()->setSectionResizeMode(kTypeColumn, QHeaderView::ResizeToContents);
        list->header()->setSectionResizeMode(kDateColumn, QHeaderView::ResizeToContents);
    }
}

// Widens `box` so that a window manager's title bar, with its icon and buttons, has room for the
// whole title ("请选择保存位置!" would otherwise get a title bar cut to "信…"). A message box sizes
// itself from its layout, so the room is an empty row of that layout.
void MakeRoomForTitle(QMessageBox& box) {
    constexpr int kTitleBarExtras = 160;  // icon, three buttons and margins of a common title bar
    const int wanted = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}

}  // namespace

QtHost::QtHost() = default;

QtHost::~QtHost() {
    for (auto& [owner, tray] : trays_) delete tray.data();
}

Answer QtHost::MessageBox(QWidget* parent, const QString& text, MessageFlags flags, const QString& title) {
    MessageBoxLayout layout = MessageBoxLayoutFor(flags);
    QString shown = text;
    shown.replace("\r\n", "\n");
    QMessageBox box(layout.icon, title.isEmpty() ? QStringLiteral("信息：") : title, shown, layout.buttons,
                    parent);
    box.setDefaultButton(layout.defaultButton);
    // Texts carry what pages and servers answered: shown as characters, and no link in them opens.
    box.setTextFormat(Qt::PlainText);

    static const std::pair<QMessageBox::StandardButton, const char*> kCaptions[] = {
        {QMessageBox::Ok, "确定"},        {QMessageBox::Cancel, "取消"},     {QMessageBox::Abort, "中止(&A)"},
        {QMessageBox::Retry, "重试(&R)"}, {QMessageBox::Ignore, "忽略(&I)"}, {QMessageBox::Yes, "是(&Y)"},
        {QMessageBox::No, "否(&N)"},
    };
    for (const auto& [button, caption] : kCaptions) {
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(caption));
    }
    MakeRoomForTitle(box);
    CentreOn(&box, parent);
    // The box settles its size as it shows: centred again on that size, moved only.
    QTimer::singleShot(0, &box, [&box, parent] { CentreOn(&box, parent, false); });
    return AnswerOf(static_cast<QMessageBox::StandardButton>(box.exec()));
}

QString QtHost::SaveFileDialog(QWidget* parent, const SaveDialogRequest& request) {
    QString folder = request.initialFolder;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters = SaveDialogNameFilters(request.filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    ShowFilesInProgramTexts(dialog);
    dialog.setDirectory(folder);
    if (!request.fileName.isEmpty()) dialog.selectFile(QDir(folder).filePath(request.fileName));
    CentreOn(&dialog, parent);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

QString QtHost::OpenFileDialog(QWidget* parent, const OpenDialogRequest& request) {
    QString folder = request.initialFolder;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList filters = SaveDialogNameFilters(request.filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    ShowFilesInProgramTexts(dialog);
    dialog.setDirectory(folder);
    CentreOn(&dialog, parent);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

void QtHost::SlideNotice(const QString& text, int durationMs, SlideClose closing, SlideNoticeStyle style) {
    RunSlideNotice(text, durationMs, closing, style);
}

bool QtHost::TrayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtHost::SetTrayIcon(QWidget* owner, const QString& tooltip, std::function<void(TrayEvent)> onEvent) {
    RemoveTrayIcon(owner);
    auto* tray = new QSystemTrayIcon(owner->windowIcon(), owner);
    tray->setToolTip(tooltip);
    QObject::connect(tray, &QSystemTrayIcon::activated, tray,
                     [onEvent](QSystemTrayIcon::ActivationReason reason) {
                         if (onEvent) onEvent(TrayEventOf(reason));
                     });
    trays_[owner] = tray;
    tray->show();
}

void QtHost::RemoveTrayIcon(QWidget* owner) {
    auto it = trays_.find(owner);
    if (it == trays_.end()) return;
    if (it->second) {
        it->second->hide();
        // the icon may be removed from inside its own activation
        it->second->deleteLater();
    }
    trays_.erase(it);
}

void QtHost::Notify(const QString& title, const QString& text, std::function<void()> onClicked) {
    if (!notifier_) notifier_ = std::make_unique<DesktopNotifier>(QDBusConnection::sessionBus());
    notifier_->Notify(title, text, std::move(onClicked));
}

void QtHost::ShowBalloon(QWidget* owner, const QString& text) {
    auto it = trays_.find(owner);
    if (it == trays_.end() || !it->second) return;
    it->second->showMessage(owner->windowTitle(), text);
}

void QtHost::PlaySound(Sound sound) {
    sounds_.Play(sound);
}

void QtHost::SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void QtHost::OpenAddress(const QString& address) {
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

QString NoProgramToOpenText(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        return QStringLiteral("没有可以打开此文件夹的程序。\n文件夹：") +
               QDir::toNativeSeparators(info.absoluteFilePath());
    }
    return QStringLiteral("没有可以打开此文件的程序，请到文件夹中找到它。\n文件夹：") +
           QDir::toNativeSeparators(info.absolutePath()) + QStringLiteral("\n文件名：") + info.fileName();
}

void QtHost::OpenFile(const QString& path) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
    // A desktop without a program for it does nothing visible: the user is told where it is.
    MessageBox(QApplication::activeWindow(), NoProgramToOpenText(path), MessageFlags::Information,
               QStringLiteral("提示"));
}

void QtHost::RunHidden(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

void QtHost::ProcessEvents() {
    QCoreApplication::processEvents();
}

void QtHost::OpenWindow(QWidget* window, WindowOpening how) {
    lanyue::OpenWindow(window, how);
}

QStringList QtHost::ProcessNames() const {
    return RunningProcessNames();
}

QString QtHost::OwnFileName() const {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString QtHost::RunFolder() const {
    return QCoreApplication::applicationDirPath();
}

QString QtHost::CurrentFolder() const {
    return QDir::currentPath();
}

bool QtHost::FileExists(const QString& path) const {
    return QFileInfo::exists(path);
}

bool QtHost::DeleteFile(const QString& path) {
    return QFile::remove(path);
}

bool QtHost::ReplaceProgram(const QString& newProgram, const QString& oldProgram, const QString& batchFile) {
    // Started directly, not through a shell or a file association, so the path is only a path.
    QProcess process;
    process.setProgram(newProgram);
    process.setWorkingDirectory(QFileInfo(newProgram).absolutePath());
    if (!process.startDetached()) return false;
    // A running program keeps its open file; removing the old one cannot disturb it.
    if (!oldProgram.isEmpty()) QFile::remove(oldProgram);
    if (!batchFile.isEmpty()) QFile::remove(batchFile);
    return true;
}

void QtHost::Exit(int code) {
    std::fflush(nullptr);
    std::quick_exit(code);
}

}  // namespace lanyue
