#include "cli/wake_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

namespace lanyue::cli {
namespace {

// What the handler may touch: plain values, set before the handler is installed.
std::atomic<bool> gInterrupted{false};
volatile sig_atomic_t gWriteFd = -1;

void OnSignal(int) {
    gInterrupted = true;
    if (gWriteFd < 0) return;
    const char byte = kWakeInterrupt;
    [[maybe_unused]] auto n = ::write(gWriteFd, &byte, 1);
}

void Handle(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // Reads and writes on other threads go on; the main thread's wait still ends early.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

WakePipe::~WakePipe() {
    if (!caught_) return;
    // The default action first: a late signal must not write into a descriptor number that a
    // later open may hand to a file.
    Handle(SIG_DFL);
    gWriteFd = -1;
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd_ >= 0) ::close(writeFd_);
}

bool WakePipe::Open() {
    gInterrupted = false;
    caught_ = true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        readFd_ = fds[0];
        writeFd_ = fds[1];
        gWriteFd = writeFd_;
    }
    Handle(OnSignal);
    return writeFd_ >= 0;
}

void WakePipe::Post(char reason) const {
    if (writeFd_ < 0) return;
    [[maybe_unused]] auto n = ::write(writeFd_, &reason, 1);
}

char WakePipe::Wait(int timeoutMs) const {
    pollfd wake{readFd_, POLLIN, 0};
    char reason = 0;
    if (::poll(&wake, 1, timeoutMs) > 0 && ::read(readFd_, &reason, 1) == 1) return reason;
    return 0;
}

char WakePipe::WaitOrReadable(int fd, int timeoutMs) const {
    pollfd fds[2] = {{readFd_, POLLIN, 0}, {fd, POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) <= 0) return 0;
    char reason = 0;
    if ((fds[0].revents & POLLIN) && ::read(readFd_, &reason, 1) == 1) return reason;
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) return kWakeReadable;
    return 0;
}

const std::atomic<bool>& WakePipe::Interrupted() const {
    return gInterrupted;
}

}  // namespace lanyue::cli
