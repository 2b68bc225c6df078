/*
 * Builds a window's controls from table rows: BuildForm walks the rows, AddControl makes each
 * widget through Make, names and places it, and FormControls keeps it under that name for Get. A
 * lookup that fails ends in MissingControl, which stops the program and names the window.
 * AddFormTimer names its timers in the same way, but they are not entered in FormControls.
 */
#include "gui/widgets/form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>

#include "gui/widgets/picture_button.h"
#include "gui/widgets/press_label.h"

namespace lanyue {
namespace {

// Labels show what pages and servers send: as its characters, never as markup.
template <typename Label>
QLabel* PlainLabel(QWidget* parent, const QString& text) {
    auto* label = new Label(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// The row's text is not used for panels, picture buttons, progress bars, combo boxes and tool
// boxes.
QWidget* Make(QWidget* parent, const FormRow& item) {
    switch (item.kind) {
        case ControlKind::Panel:
            return new QWidget(parent);
        case ControlKind::Label:
            return PlainLabel<QLabel>(parent, item.text);
        case ControlKind::PressLabel:
            return PlainLabel<PressLabel>(parent, item.text);
        case ControlKind::LinkLabel: {
            auto* label = new QLabel(parent);
            label->setTextFormat(Qt::RichText);
            label->setText(item.text);
            return label;
        }
        case ControlKind::Button:
            return new QPushButton(item.text, parent);
        case ControlKind::PictureButton:
            return new PictureButton(parent);
        case ControlKind::ToolButton: {
            auto* button = new QToolButton(parent);
            button->setAutoRaise(true);
            // A tool button has no caption here; the row's text becomes its tooltip.
            SetPlainToolTip(button, item.text);
            return button;
        }
        case ControlKind::LineEdit:
            return new QLineEdit(item.text, parent);
        case ControlKind::PlainTextEdit: {
            auto* box = new QPlainTextEdit(item.text, parent);
            box->setReadOnly(true);
            return box;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            return bar;
        }
        case ControlKind::ComboBox:
            return new QComboBox(parent);
        case ControlKind::ToolBox:
            return new QToolBox(parent);
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new kind is missing above.
    return new QWidget(parent);
}

}  // namespace

// The escaped text goes into a pre-formatted paragraph, because rich text would otherwise fold its
// line breaks and runs of spaces.
void SetPlainToolTip(QWidget* widget, const QString& text) {
    // Qt guesses the format of a tooltip; text that looks like markup is escaped and shown as is.
    if (Qt::mightBeRichText(text))
        widget->setToolTip(QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
                           QStringLiteral("</p>"));
    else
        widget->setToolTip(text);
}

QWidget* AddControl(QWidget* parent, const FormRow& item) {
    QWidget* control = Make(parent, item);
    control->setObjectName(QString::fromUtf8(item.name));
    control->setGeometry(item.geometry);
    // The flags are separate bits and combine: 5 hides the control and makes it translucent.
    if (item.flags & ControlFlag::Hidden) control->hide();
    if (item.flags & ControlFlag::HandCursor) control->setCursor(Qt::PointingHandCursor);
    if (item.flags & ControlFlag::Transparent) control->setAttribute(Qt::WA_TranslucentBackground);
    return control;
}

void MissingControl(const QWidget* window, const char* name, const char* kind) {
    // A FormControls that never had a control added passes a null window, which is reported as
    // "(none)".
    const QWidget* top = window != nullptr ? window->window() : nullptr;
    QByteArray shown("(none)");
    if (top != nullptr)
        shown = QByteArray(top->metaObject()->className()) + " \"" + top->objectName().toUtf8() +
                "\" titled \"" + top->windowTitle().toUtf8() + "\"";
    qFatal("form control \"%s\" (%s) is not in window %s", name, kind, shown.constData());
}

void FormControls::Add(QWidget* control) {
    // The first control's parent stands for the whole form in error messages. If two controls
    // share a name, the later one replaces the earlier in the hash.
    if (window_ == nullptr) window_ = control->parentWidget();
    controls_.insert(control->objectName(), control);
}

FormControls BuildForm(QWidget* parent, std::span<const FormRow> declared) {
    FormControls form;
    // Qt stacks later siblings over earlier ones, so the order of the rows decides which of two
    // overlapping controls lies on top.
    for (const FormRow& item : declared) form.Add(AddControl(parent, item));
    return form;
}

QTimer* AddFormTimer(QObject* owner, const char* name, int periodMs) {
    auto* timer = new QTimer(owner);
    timer->setObjectName(QString::fromUtf8(name));
    // The timer repeats, so a handler that wants a single tick has to stop it.
    if (periodMs > 0) timer->start(periodMs);
    return timer;
}

}  // namespace lanyue
