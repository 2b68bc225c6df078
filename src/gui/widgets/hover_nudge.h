#pragma once

#include <QObject>
#include <vector>

class QTimer;
class QWidget;

namespace lanyue {

// Picture-and-caption pairs that move together: the mouse moving over either control puts
// both at the hover place; the pair's timer puts them back whenever it finds the picture there.
class HoverNudge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void Add(QWidget* picture, QWidget* button, int restLeft, int hoverLeft, QTimer* timer);
    void SnapBack(int pair);
    [[nodiscard]] int PairCount() const { return static_cast<int>(pairs_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pair {
        QWidget* picture;
        QWidget* button;
        int restLeft;
        int hoverLeft;
    };
    void MoveTo(const Pair& pair, int left);

    std::vector<Pair> pairs_;
};

}  // namespace lanyue
