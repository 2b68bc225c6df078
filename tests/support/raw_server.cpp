/*
 * A loopback TCP server built straight on sockets: the constructor binds a port and starts an
 * accepting thread, which gives each connection a thread of its own. That thread reads up to the
 * blank line ending the request head, then lends the socket to the test's handler as a
 * RawConnection. Waits for input poll in short slices against one shared stop flag, which is how
 * the destructor gets idle threads to end before it joins them.
 */
#include "support/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <stdexcept>

namespace lanyue::test {
namespace {

constexpr int kPollMs = 50;

// Waits for the socket to become readable; false when the server stops first.
bool WaitReadable(int socket, const std::atomic<bool>& stopping) {
    while (!stopping) {
        pollfd p{socket, POLLIN, 0};
        const int n = ::poll(&p, 1, kPollMs);
        if (n > 0) return true;
        // A signal counts as an empty slice: the loop checks the flag and polls again.
        if (n < 0 && errno != EINTR) return false;
    }
    return false;
}

}  // namespace

int64_t RawConnection::RangeStart() const {
    // The leading line break keeps If-Range from matching. "Range: bytes=100-199" gives 100; the
    // suffix form "bytes=-5" has no first byte and gives -1.
    static const std::regex range(R"(\r\nRange:\s*bytes=(\d+)-)", std::regex::icase);
    std::smatch m;
    return std::regex_search(head_, m, range) ? std::stoll(m[1]) : -1;
}

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and end the test
        // process. One call may take only part of the bytes, so the loop sends the rest.
        const ssize_t n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void RawConnection::Hold() {
    char buffer[256];
    while (WaitReadable(socket_, stopping_)) {
        if (::recv(socket_, buffer, sizeof buffer, 0) <= 0) return;  // the peer closed
    }
}

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero, so the kernel picks a free one, and getsockname reads it back.
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("RawServer cannot listen");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

RawServer::~RawServer() {
    stopping_ = true;
    // Once the acceptor has ended, nothing adds to connections_, so the loop below joins them all.
    acceptor_.join();
    ::close(listener_);
    std::lock_guard lock(mutex_);
    for (auto& t : connections_) t.join();
}

std::string RawServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RawServer::Accept() {
    while (WaitReadable(listener_, stopping_)) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, socket] { Serve(socket); });
    }
}

void RawServer::Serve(int socket) {
    std::string head;
    char buffer[4096];
    // A head may arrive in several pieces. Bytes behind the blank line that came in the same read
    // stay in it.
    while (head.find("\r\n\r\n") == std::string::npos && WaitReadable(socket, stopping_)) {
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
    }
    if (head.find("\r\n\r\n") != std::string::npos) {
        // Counted before the handler runs, so Requests() called inside it includes the current
        // request.
        ++requests_;
        RawConnection connection(socket, head, stopping_);
        handler_(connection);
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

std::string AnswerHead(const std::string& status, const std::vector<std::string>& headers) {
    std::string head = "HTTP/1.1 " + status + "\r\n";
    for (const auto& h : headers) head += h + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

}  // namespace lanyue::test
