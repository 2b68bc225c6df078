/*
 * Keeps the two widgets of a pair aligned: one event filter on both turns a mouse move into a
 * shared shift, and a timeout undoes it.
 */
#include "gui/widgets/hover_nudge.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace lanyue {

void HoverNudge::Add(QWidget* picture, QWidget* button, int restLeft, int hoverLeft, QTimer* timer) {
    int index = PairCount();
    pairs_.push_back({picture, button, restLeft, hoverLeft});
    for (QWidget* w : {picture, button}) {
        // Without tracking, Qt reports moves only while a mouse button is held.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    // The captured index stays valid when push_back reallocates pairs_, which a reference would
    // not.
    connect(timer, &QTimer::timeout, this, [this, index] { SnapBack(index); });
}

void HoverNudge::SnapBack(int pair) {
    const Pair& p = pairs_.at(pair);
    if (p.picture->x() == p.hoverLeft) MoveTo(p, p.restLeft);
}

bool HoverNudge::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        for (const Pair& p : pairs_) {
            if (watched == p.picture || watched == p.button) MoveTo(p, p.hoverLeft);
        }
    }
    return QObject::eventFilter(watched, event);
}

void HoverNudge::MoveTo(const Pair& pair, int left) {
    pair.picture->move(left, pair.picture->y());
    pair.button->move(left, pair.button->y());
}

}  // namespace lanyue
