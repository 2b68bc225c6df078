#pragma once

#include <atomic>

namespace lanyue::cli {

// Posted by the signal handler when Ctrl-C (SIGINT), SIGTERM or SIGHUP (the terminal closed) comes.
inline constexpr char kWakeInterrupt = 'i';
// What WaitOrReadable answers when its descriptor has something to read (or was closed).
inline constexpr char kWakeReadable = 'r';

// Wakes a command's main thread, which waits on it, when Ctrl-C, SIGTERM or SIGHUP comes or when
// work on another thread ends. While one is open the signals only post kWakeInterrupt and raise
// Interrupted(); once it is gone they have their default action again. One open at a time.
class WakePipe {
public:
    WakePipe() = default;
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // Catches the signals and creates the pipe; false when the pipe cannot be made (the
    // signals then only raise Interrupted()).
    [[nodiscard]] bool Open();
    // Wakes Wait with `reason`; from any thread. A reason posted once the pipe is full is lost.
    void Post(char reason) const;
    // The next reason posted, waiting up to `timeoutMs` (-1: as long as it takes); 0 when none
    // came in that time or a signal cut the wait short.
    [[nodiscard]] char Wait(int timeoutMs) const;
    // The same, also ending with kWakeReadable when `fd` has something to read or was closed.
    [[nodiscard]] char WaitOrReadable(int fd, int timeoutMs) const;
    // True once either signal came: for work that looks at a flag between its steps.
    [[nodiscard]] const std::atomic<bool>& Interrupted() const;

private:
    bool caught_ = false;
    int readFd_ = -1;
    int writeFd_ = -1;
};

}  // namespace lanyue::cli
