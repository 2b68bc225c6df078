/*
 * Filters engine events for one window: a known size goes into an atomic, an end is queued to the
 * receiver's thread with its generation, and other kinds are dropped.
 */
#include "gui/download/engine_event_link.h"

#include <QMetaObject>

namespace lanyue {

EngineEventLink::EngineEventLink(QObject* receiver, EndedHandler onEnded)
    : receiver_(receiver), onEnded_(std::move(onEnded)) {}

std::function<void(const EngineEvent&)> EngineEventLink::CallbackFor(int generation) {
    std::shared_ptr<EngineEventLink> self = shared_from_this();
    return [self, generation](const EngineEvent& event) { self->Report(generation, event); };
}

void EngineEventLink::Report(int generation, const EngineEvent& event) {
    if (event.kind == CallbackKind::SizeKnown) {
        totalSize_.store(event.value);
        return;
    }
    if (event.kind != CallbackKind::Ended) return;
    // The lock covers both the null check and the posting, so Detach() cannot return between them
    // and let the receiver be destroyed under invokeMethod.
    std::lock_guard<std::mutex> lock(mutex_);
    if (receiver_ == nullptr) return;
    // The queued call is dropped by Qt if the receiver is destroyed before it runs.
    EndedHandler handler = onEnded_;
    QMetaObject::invokeMethod(
        receiver_, [handler, generation, event] { handler(generation, event); }, Qt::QueuedConnection);
}

void EngineEventLink::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    receiver_ = nullptr;
}

}  // namespace lanyue
