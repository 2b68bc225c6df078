#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "cli/wake_pipe.h"
#include "core/download/download_engine.h"

namespace lanyue::cli {

// What a command's main thread learns of its download on the engine: the length once it is
// known, and the end. The engine's callback hands them over and wakes the main thread.
class EngineWatch {
public:
    // `wake` outlives the watch and every engine the callback is given to.
    explicit EngineWatch(const WakePipe& wake);

    // For DownloadTask::callback; it keeps what it reports alive itself.
    [[nodiscard]] std::function<void(const EngineEvent&)> Callback() const;
    // The length the server announced; 0 until then, or when it announced none.
    [[nodiscard]] int64_t Size() const;
    // Waits until the download ends and gives its Ended event; nothing when Ctrl-C, SIGTERM or
    // SIGHUP came first (the caller stops the engine and exits with kInterrupted). Meanwhile
    // `tick` runs each time `tickMs` pass without either (-1: no ticks).
    [[nodiscard]] std::optional<EngineEvent> WaitForEnd(int tickMs = -1,
                                                        const std::function<void()>& tick = {}) const;

private:
    struct Shared;
    const WakePipe& wake_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace lanyue::cli
