#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace lanyue {

// A button drawn as a picture: a little brighter under the mouse, a little darker and
// lower while pressed.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    void SetPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap picture_;
    bool hot_ = false;
};

}  // namespace lanyue
