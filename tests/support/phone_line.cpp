/*
 * Accepts loopback connections on one thread and hands each socket to the owner's serve function,
 * closing it on return. The blocking waits for input go through WaitReadable, which polls briefly
 * and rechecks the stop flag. That lets the destructor end an idle or stalled connection and join
 * the thread.
 */
#include "support/phone_line.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace lanyue::test {

namespace {
// Bounds how long a waiting read or accept takes to notice the stop flag.
constexpr int kPollMs = 50;
}

PhoneLine::PhoneLine(Serve serve) : serve_(std::move(serve)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 in the zeroed address asks the system for a free port; getsockname then reads back
    // which one it chose.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // A constructor that throws gets no destructor call, so the socket is closed here.
        if (listener_ >= 0) ::close(listener_);
        throw std::runtime_error("test phone cannot listen");
    }
    port_ = ntohs(address.sin_port);
}

void PhoneLine::Start() {
    thread_ = std::thread([this] { Run(); });
}

PhoneLine::~PhoneLine() {
    // The flag must be set before the join, or the thread would keep waiting for connections.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
}

bool PhoneLine::WaitReadable(int socket) const {
    while (!stopping_) {
        pollfd p{socket, POLLIN, 0};
        const int n = ::poll(&p, 1, kPollMs);
        // A hang-up also counts as readable; the following recv reports it.
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
    return false;
}

bool PhoneLine::Read(int socket, char* data, size_t size) const {
    while (size > 0) {
        if (!WaitReadable(socket)) return false;
        const ssize_t n = ::recv(socket, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // TCP may deliver fewer bytes than asked for, so the loop continues with the rest.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool PhoneLine::Send(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and could end
        // the test process.
        const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void PhoneLine::Run() {
    while (WaitReadable(listener_)) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        const int one = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        serve_(socket);
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }
}

}  // namespace lanyue::test
