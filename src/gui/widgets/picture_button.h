#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace lanyue {

// A button drawn as a picture. With hot (mouse over) and pressed pictures of its own it shows
// those; without them the normal picture turns a little brighter under the mouse and a
// little darker and lower while pressed. A cleared button shows an empty face, yet still
// reacts to clicks.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    void SetPicture(const QPixmap& picture);
    void SetHotPicture(const QPixmap& picture);
    void SetPressedPicture(const QPixmap& picture);
    void ClearPicture() { SetPicture(QPixmap()); }
    // A small text in the lower right corner over the picture (a package's size); empty for none.
    void SetCornerText(const QString& text);
    [[nodiscard]] QString CornerText() const { return cornerText_; }
    [[nodiscard]] bool IsCleared() const { return picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PaintShaded(QPainter& painter);
    void PaintCornerText(QPainter& painter);

    QPixmap picture_;
    QPixmap hotPicture_;
    QPixmap pressedPicture_;
    QString cornerText_;
    bool hot_ = false;
};

}  // namespace lanyue
