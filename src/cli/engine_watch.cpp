/*
 * The engine's callback and the waiting thread meet in one shared block: the callback stores the
 * length without waking anyone, stores an ending under the mutex, then posts to the pipe on which
 * WaitForEnd sleeps.
 */
#include "cli/engine_watch.h"

#include <atomic>
#include <mutex>

namespace lanyue::cli {
namespace {

// Posted by the callback when the download ends.
constexpr char kWakeEnded = 'e';

}  // namespace

struct EngineWatch::Shared {
    std::atomic<int64_t> size{0};
    std::mutex mutex;
    EngineEvent ended;  // guarded by mutex
};

EngineWatch::EngineWatch(const WakePipe& wake) : wake_(wake), shared_(std::make_shared<Shared>()) {}

std::function<void(const EngineEvent&)> EngineWatch::Callback() const {
    return [shared = shared_, &wake = wake_](const EngineEvent& e) {
        if (e.kind == CallbackKind::SizeKnown) {
            shared->size.store(e.value);
            return;
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->ended = e;
        }
        // Posted after the event is stored and the lock released, so the woken thread finds the
        // event in place.
        wake.Post(kWakeEnded);
    };
}

int64_t EngineWatch::Size() const {
    return shared_->size.load();
}

std::optional<EngineEvent> EngineWatch::WaitForEnd(int tickMs, const std::function<void()>& tick) const {
    while (true) {
        const char reason = wake_.Wait(tickMs);
        if (reason == kWakeInterrupt) return std::nullopt;
        if (reason == kWakeEnded) {
            std::lock_guard lock(shared_->mutex);
            return shared_->ended;
        }
        // A 0 means that tickMs passed without a wake-up; a byte not handled above just starts the
        // next wait.
        if (reason == 0 && tick) tick();
    }
}

}  // namespace lanyue::cli
