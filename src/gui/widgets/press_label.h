#pragma once

#include <QLabel>

namespace lanyue {

// A label or picture box that reports a left-button press.
class PressLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void leftPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace lanyue
