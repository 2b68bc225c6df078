#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "gui/host/window_opening.h"

class QWidget;

namespace lanyue {

// A message box's buttons (low four bits), icon (next three) and default button (bits 8 and
// 9), combined with |: MessageFlags::YesNo | MessageFlags::Warning | MessageFlags::DefaultSecond.
enum class MessageFlags : unsigned {
    Ok = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Stop = 16,
    Question = 32,
    Warning = 48,
    Information = 64,
    // The second button is the default one (Cancel of OK/Cancel, No of Yes/No): for questions
    // whose careless answer must be the harmless one.
    DefaultSecond = 256,
    DefaultThird = 512,
    YesNoInformation = YesNo | Information,
};

[[nodiscard]] constexpr MessageFlags operator|(MessageFlags a, MessageFlags b) {
    return static_cast<MessageFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// The button set alone (OK, OK/Cancel, Yes/No, ...).
[[nodiscard]] constexpr MessageFlags ButtonsOf(MessageFlags flags) {
    return static_cast<MessageFlags>(static_cast<unsigned>(flags) & 0x0Fu);
}
// The icon alone (none, Stop, Question, Warning, Information).
[[nodiscard]] constexpr MessageFlags IconOf(MessageFlags flags) {
    return static_cast<MessageFlags>(static_cast<unsigned>(flags) & 0x70u);
}
// Which button is the default: 0 the first, 1 the second, 2 the third.
[[nodiscard]] constexpr int DefaultButtonIndex(MessageFlags flags) {
    return static_cast<int>((static_cast<unsigned>(flags) >> 8) & 0x3u);
}

// The button a message box was closed with; a box closed without a button is Cancel.
enum class Answer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

// What the user did on a tray icon.
enum class TrayEvent { Other, Click, DoubleClick, MiddleClick, ContextMenu };

enum class Sound { Start, Click };

enum class SlideClose { Fade, Shrink };

struct SlideNoticeStyle {
    unsigned background = 0;  // Windows colour value (blue, green, red bytes); 0 keeps the design colour
    unsigned textColour = 0;
};

struct SaveDialogRequest {
    QString filter;         // description|pattern pairs joined by bars, e.g. "*.zip|*.*.zip"
    QString defaultSuffix;  // "zip"
    QString initialFolder;  // empty: the user's download folder
    QString fileName;       // default file name
};

struct OpenDialogRequest {
    QString title;
    QString filter;         // description|pattern pairs, as SaveDialogRequest's
    QString initialFolder;  // empty: the user's download folder
};

// The one door from the windows to dialogs, tray, sounds, clipboard, shell,
// processes and program paths. QtHost is the real one; tests script their own.
class Host {
public:
    virtual ~Host() = default;

    // An empty title is the host's default caption.
    virtual Answer MessageBox(QWidget* parent, const QString& text, MessageFlags flags,
                              const QString& title) = 0;
    // Chosen path, or empty when cancelled.
    virtual QString SaveFileDialog(QWidget* parent, const SaveDialogRequest& request) = 0;
    // An existing file chosen by the user, or empty when cancelled.
    virtual QString OpenFileDialog(QWidget* parent, const OpenDialogRequest& request) = 0;

    // Blocks while it animates, letting events run.
    virtual void SlideNotice(const QString& text, int durationMs, SlideClose closing,
                             SlideNoticeStyle style = {}) = 0;

    // Tray: one icon per owning window; `onEvent` gets what the user did on it.
    virtual bool TrayAvailable() const = 0;
    virtual void SetTrayIcon(QWidget* owner, const QString& tooltip,
                             std::function<void(TrayEvent)> onEvent) = 0;
    virtual void RemoveTrayIcon(QWidget* owner) = 0;
    virtual void ShowBalloon(QWidget* owner, const QString& text) = 0;
    // A desktop notification; `onClicked` runs when the user clicks it. Nothing is shown where
    // the desktop has no notification service.
    virtual void Notify(const QString& title, const QString& text, std::function<void()> onClicked) = 0;

    virtual void PlaySound(Sound sound) = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    virtual void OpenAddress(const QString& address) = 0;  // default browser
    virtual void OpenFile(const QString& path) = 0;        // file or folder, associated program
    virtual void RunHidden(const QString& program, const QStringList& arguments) = 0;
    virtual void ProcessEvents() = 0;
    // Opens `window` as `how` says (see WindowOpening): modally, the call returns once it has
    // closed or gone. Closing deletes it unless its close handler keeps it (a download left running).
    virtual void OpenWindow(QWidget* window, WindowOpening how) = 0;

    // Executable file names (no folder) of this user's running processes, the program itself included.
    virtual QStringList ProcessNames() const = 0;
    virtual QString OwnFileName() const = 0;
    virtual QString RunFolder() const = 0;
    virtual QString CurrentFolder() const = 0;

    virtual bool FileExists(const QString& path) const = 0;
    virtual bool DeleteFile(const QString& path) = 0;

    // The end of an update: starts the new program file itself (its owner may run it) and,
    // only once it has started, deletes exactly `oldProgram` and then `batchFile`, the effect of
    // the self-deletion batch file; nothing passes through a shell. An empty `oldProgram` keeps
    // the old program. False when the new program did not start; then nothing is deleted.
    virtual bool ReplaceProgram(const QString& newProgram, const QString& oldProgram,
                                const QString& batchFile) = 0;
    virtual void Exit(int code) = 0;
};

}  // namespace lanyue
