#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lanyue::test {

// One connection of a RawServer: the request head it read, and the socket to answer on.
class RawConnection {
public:
    RawConnection(int socket, std::string head, const std::atomic<bool>& stopping)
        : socket_(socket), head_(std::move(head)), stopping_(stopping) {}

    [[nodiscard]] const std::string& Head() const { return head_; }
    // The first byte of the request's Range header, -1 without one.
    [[nodiscard]] int64_t RangeStart() const;
    // False once the peer has gone.
    bool Send(std::string_view bytes);
    // Keeps the connection open, sending nothing, until the peer gives up or the server stops.
    void Hold();

private:
    int socket_;
    std::string head_;
    const std::atomic<bool>& stopping_;
};

// A TCP server on 127.0.0.1 that answers each request with exactly the bytes a test writes: for
// answers no HTTP library sends (oversized heads, bodies that never come, ranges other than the
// one asked). One request per connection; the connection closes when the handler returns.
class RawServer {
public:
    using Handler = std::function<void(RawConnection&)>;
    explicit RawServer(Handler handler);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    [[nodiscard]] std::string Url(const std::string& path = "/file.bin") const;
    [[nodiscard]] int Requests() const { return requests_; }

private:
    void Accept();
    void Serve(int socket);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// "HTTP/1.1 <status>\r\n" + the header lines + "Connection: close" + the blank line.
[[nodiscard]] std::string AnswerHead(const std::string& status, const std::vector<std::string>& headers);

}  // namespace lanyue::test
