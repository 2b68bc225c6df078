#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <map>
#include <memory>

#include "gui/host/desktop_notifier.h"
#include "gui/host/host.h"
#include "gui/host/sound_player.h"

namespace lanyue {

// The program's host: Qt dialogs, tray icons, sounds, clipboard and shell; /proc for the
// process list.
class QtHost : public Host {
public:
    QtHost();
    ~QtHost() override;

    Answer MessageBox(QWidget* parent, const QString& text, MessageFlags flags,
                      const QString& title) override;
    QString SaveFileDialog(QWidget* parent, const SaveDialogRequest& request) override;
    QString OpenFileDialog(QWidget* parent, const OpenDialogRequest& request) override;
    void SlideNotice(const QString& text, int durationMs, SlideClose closing,
                     SlideNoticeStyle style) override;

    bool TrayAvailable() const override;
    void SetTrayIcon(QWidget* owner, const QString& tooltip, std::function<void(TrayEvent)> onEvent) override;
    void RemoveTrayIcon(QWidget* owner) override;
    void ShowBalloon(QWidget* owner, const QString& text) override;
    void Notify(const QString& title, const QString& text, std::function<void()> onClicked) override;

    void PlaySound(Sound sound) override;
    void SetClipboardText(const QString& text) override;
    void OpenAddress(const QString& address) override;
    void OpenFile(const QString& path) override;
    void RunHidden(const QString& program, const QStringList& arguments) override;
    void ProcessEvents() override;
    void OpenWindow(QWidget* window, WindowOpening how) override;

    QStringList ProcessNames() const override;
    QString OwnFileName() const override;
    QString RunFolder() const override;
    QString CurrentFolder() const override;

    bool FileExists(const QString& path) const override;
    bool DeleteFile(const QString& path) override;
    bool ReplaceProgram(const QString& newProgram, const QString& oldProgram,
                        const QString& batchFile) override;
    // Ends the process at once; the exit routine still runs.
    [[noreturn]] void Exit(int code) override;

private:
    std::map<QWidget*, QPointer<QSystemTrayIcon>> trays_;
    SoundPlayer sounds_;
    std::unique_ptr<DesktopNotifier> notifier_;  // made on first use, once the application runs
};

// What the box says when the desktop has no program that opens `path` (a file or a folder).
[[nodiscard]] QString NoProgramToOpenText(const QString& path);
[[nodiscard]] TrayEvent TrayEventOf(QSystemTrayIcon::ActivationReason reason);

}  // namespace lanyue
