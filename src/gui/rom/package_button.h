#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace lanyue {

// A picture button: normal, hot (mouse over) and pressed pictures. A cleared button has
// no normal picture and shows an empty face, yet still reacts to clicks.
class PackageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PackageButton(QWidget* parent = nullptr);

    void SetPicture(const QPixmap& picture);
    void SetHotPicture(const QPixmap& picture);
    void SetPressedPicture(const QPixmap& picture);
    void ClearPicture();
    [[nodiscard]] bool IsCleared() const { return picture_.isNull(); }

    [[nodiscard]] QSize sizeHint() const override { return {136, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap picture_;
    QPixmap hot_;
    QPixmap pressed_;
    bool hovered_ = false;
};

}  // namespace lanyue
