#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace lanyue {

// A window's question runs a nested event loop, so a download can end while it is open. What
// the end does (close the window, open another) waits for the answer: a window is never
// closed or deleted under the question it asked.
class QuestionHold {
public:
    // Marks a question as open for its lifetime. The last one to close runs what was held; the
    // caller touches nothing of the window after that.
    class Open {
    public:
        explicit Open(QuestionHold& hold) : hold_(hold) { ++hold_.open_; }
        ~Open() {
            if (--hold_.open_ == 0) hold_.RunHeld();
        }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

    private:
        QuestionHold& hold_;
    };

    [[nodiscard]] bool Asking() const { return open_ > 0; }

    // Runs `step` now, or once no question is open.
    void RunOrHold(std::function<void()> step) {
        if (open_ > 0) {
            held_.push_back(std::move(step));
            return;
        }
        step();
    }

private:
    void RunHeld() {
        // A step may end the window and this hold with it: only the local copy is used.
        std::vector<std::function<void()>> steps = std::move(held_);
        held_.clear();
        for (auto& step : steps) step();
    }

    int open_ = 0;
    std::vector<std::function<void()>> held_;
};

}  // namespace lanyue
