#pragma once

#include <QFile>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "gui/host/host.h"
#include "gui/host/window_opening.h"

namespace lanyue::test {

// A host for window tests: records what the windows show and do, answers dialogs
// from scripted queues (stands in for the person at the keyboard).
class ScriptedHost : public Host {
public:
    struct Message {
        QString text;
        MessageFlags flags;
        QString title;
    };
    struct Notice {
        QString text;
        int durationMs;
        SlideClose closing;
        SlideNoticeStyle style;
    };

    // Answers, consumed in order; an empty queue answers OK / No / cancel.
    std::deque<Answer> messageAnswers;
    std::deque<QString> savePaths;
    std::deque<QString> openPaths;

    std::vector<Message> messages;
    std::vector<SaveDialogRequest> saveDialogs;
    std::vector<OpenDialogRequest> openDialogs;
    std::vector<Notice> notices;
    std::vector<Sound> sounds;
    std::vector<QString> balloons;
    struct Notification {
        QString title;
        QString text;
        std::function<void()> onClicked;
    };
    std::vector<Notification> notifications;
    QStringList openedAddresses;
    QStringList openedFiles;
    QStringList ranHidden;
    QString clipboard;
    std::map<QWidget*, QString> trayIcons;
    std::map<QWidget*, std::function<void(TrayEvent)>> trayHandlers;
    bool trayAvailable = true;
    QStringList processNames{"lanyue"};
    QString ownFileName = "lanyue";
    QString runFolder = "/opt/lanyue";
    QString currentFolder = "/tmp";
    std::vector<int> exitCodes;
    // The windows opened, in order, and what each was opened over.
    std::vector<QPointer<QWidget>> modals;
    std::vector<QWidget*> modalOwners;
    // Called in place of the modal wait: the window is up for the test, which goes on at once.
    std::function<void(QWidget* window)> onModal;
    struct Replacement {
        QString newProgram;
        QString oldProgram;
        QString batchFile;
    };
    std::vector<Replacement> replacements;
    bool newProgramStarts = true;
    // Called when a window asks for the process list (the launcher's first act).
    std::function<void()> onProcessNames;
    // Called while a message box is open, before it is answered: what the person does in the
    // meantime (a real box runs the event loop while it waits).
    std::function<void(const Message& message)> onMessage;

    Answer MessageBox(QWidget*, const QString& text, MessageFlags flags, const QString& title) override {
        messages.push_back({text, flags, title});
        if (onMessage) {
            auto whileOpen = onMessage;  // the handler may replace itself
            whileOpen(messages.back());
        }
        if (!messageAnswers.empty()) {
            Answer a = messageAnswers.front();
            messageAnswers.pop_front();
            return a;
        }
        return ButtonsOf(flags) == MessageFlags::YesNo ? Answer::No : Answer::Ok;
    }
    QString SaveFileDialog(QWidget*, const SaveDialogRequest& request) override {
        saveDialogs.push_back(request);
        if (savePaths.empty()) return {};
        QString p = savePaths.front();
        savePaths.pop_front();
        return p;
    }
    QString OpenFileDialog(QWidget*, const OpenDialogRequest& request) override {
        openDialogs.push_back(request);
        if (openPaths.empty()) return {};
        QString p = openPaths.front();
        openPaths.pop_front();
        return p;
    }
    void SlideNotice(const QString& text, int durationMs, SlideClose closing,
                     SlideNoticeStyle style) override {
        notices.push_back({text, durationMs, closing, style});
    }
    bool TrayAvailable() const override { return trayAvailable; }
    void SetTrayIcon(QWidget* owner, const QString& tooltip,
                     std::function<void(TrayEvent)> onEvent) override {
        trayIcons[owner] = tooltip;
        trayHandlers[owner] = std::move(onEvent);
    }
    void RemoveTrayIcon(QWidget* owner) override {
        trayIcons.erase(owner);
        trayHandlers.erase(owner);
    }
    void ShowBalloon(QWidget*, const QString& text) override { balloons.push_back(text); }
    void Notify(const QString& title, const QString& text, std::function<void()> onClicked) override {
        notifications.push_back({title, text, std::move(onClicked)});
    }
    // Simulates what the user does on the tray icon of `owner`.
    void ClickTray(QWidget* owner, TrayEvent event = TrayEvent::Click) {
        auto it = trayHandlers.find(owner);
        if (it != trayHandlers.end() && it->second) {
            auto handler = it->second;  // the handler may remove the icon
            handler(event);
        }
    }
    void PlaySound(Sound sound) override { sounds.push_back(sound); }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    void OpenAddress(const QString& address) override { openedAddresses << address; }
    void OpenFile(const QString& path) override { openedFiles << path; }
    void RunHidden(const QString& program, const QStringList& arguments) override {
        ranHidden << (program + " " + arguments.join(' '));
    }
    void ProcessEvents() override {}
    // Records the window; for a modal one `onModal` stands in for the person's time with it,
    // otherwise it opens as in the program.
    void OpenWindow(QWidget* window, WindowOpening how) override {
        modals.emplace_back(window);
        modalOwners.push_back(how.over);
        if (!onModal || how.modality == Qt::NonModal) {
            lanyue::OpenWindow(window, how);
            return;
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (how.opened) QTimer::singleShot(0, window, how.opened);
        auto whileOpen = onModal;  // the handler may replace itself
        whileOpen(window);
    }
    QStringList ProcessNames() const override {
        if (onProcessNames) onProcessNames();
        return processNames;
    }
    QString OwnFileName() const override { return ownFileName; }
    QString RunFolder() const override { return runFolder; }
    QString CurrentFolder() const override { return currentFolder; }
    bool FileExists(const QString& path) const override { return QFile::exists(path); }
    bool DeleteFile(const QString& path) override { return QFile::remove(path); }
    // Records the replacement and deletes nothing: the test looks at what was asked.
    bool ReplaceProgram(const QString& newProgram, const QString& oldProgram,
                        const QString& batchFile) override {
        replacements.push_back({newProgram, oldProgram, batchFile});
        return newProgramStarts;
    }
    void Exit(int code) override { exitCodes.push_back(code); }
};

}  // namespace lanyue::test
