#pragma once

#include <QHash>
#include <QRect>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <span>

class QTimer;

namespace lanyue {

// A window's controls declared as a table: form name, kind, place and text. Each control's
// objectName is its form name, which is how handlers and tests find it.
enum class ControlKind {
    Panel,          // a plain widget that holds other controls
    Label,          // QLabel, plain text
    LinkLabel,      // QLabel of the form's own rich text (a link); never for page text
    PressLabel,     // label or picture box that reports a left press
    Button,         // QPushButton
    PictureButton,  // a button drawn as a picture
    ToolButton,     // a flat button with an icon
    LineEdit,
    PlainTextEdit,  // read-only text box
    ProgressBar,    // 0 to 100, no text
    ComboBox,
    ToolBox,
};

namespace ControlFlag {
inline constexpr unsigned Hidden = 1;
inline constexpr unsigned HandCursor = 2;
inline constexpr unsigned Transparent = 4;  // no background of its own
}  // namespace ControlFlag

// One control's row in a form table: its form name (the objectName), kind, place, text and flags.
struct FormRow {
    const char* name;
    ControlKind kind;
    QRect geometry;
    QString text = {};
    unsigned flags = 0;
};

// Ends the program, naming the control and the window: a form name that is not there, or a
// control of another kind than asked for, is a fault in the program that must not pass silently.
[[noreturn]] void MissingControl(const QWidget* window, const char* name, const char* kind);

// The controls of one form by form name.
class FormControls {
public:
    void Add(QWidget* control);
    // The control `name` as a T; ends the program when there is none of that name and kind.
    template <class T = QWidget>
    [[nodiscard]] T* Get(const char* name) const {
        T* control = qobject_cast<T*>(controls_.value(QString::fromUtf8(name)));
        if (control == nullptr) MissingControl(window_, name, T::staticMetaObject.className());
        return control;
    }

private:
    const QWidget* window_ = nullptr;
    QHash<QString, QWidget*> controls_;
};

// The control `name` of a form built into `window` elsewhere, as a T; ends the program when
// there is none of that name and kind.
template <class T>
[[nodiscard]] T* FindControl(const QWidget* window, const char* name) {
    T* control = window->findChild<T*>(QString::fromUtf8(name));
    if (control == nullptr) MissingControl(window, name, T::staticMetaObject.className());
    return control;
}

QWidget* AddControl(QWidget* parent, const FormRow& item);
FormControls BuildForm(QWidget* parent, std::span<const FormRow> declared);

// A tooltip shown as its characters, whatever markup it holds (text from a page or a server).
void SetPlainToolTip(QWidget* widget, const QString& text);

// A named timer owned by `owner`; a period of 0 leaves it stopped.
QTimer* AddFormTimer(QObject* owner, const char* name, int periodMs);

}  // namespace lanyue
