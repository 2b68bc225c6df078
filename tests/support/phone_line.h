#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace lanyue::test {

// The wire of a test phone: a listening socket on 127.0.0.1 (a free port) and one thread that
// serves its connections one after another, as a phone on a cable serves one host.
class PhoneLine {
public:
    using Serve = std::function<void(int socket)>;
    explicit PhoneLine(Serve serve);
    ~PhoneLine();
    PhoneLine(const PhoneLine&) = delete;
    PhoneLine& operator=(const PhoneLine&) = delete;

    // Starts serving. Separate from the constructor so that the owner's pointer to the line is
    // set before the serving thread can use it.
    void Start();

    [[nodiscard]] int Port() const { return port_; }
    // Reads exactly `size` bytes; false when the peer closes first or the line stops.
    bool Read(int socket, char* data, size_t size) const;
    static bool Send(int socket, std::string_view bytes);

private:
    void Run();
    bool WaitReadable(int socket) const;

    Serve serve_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace lanyue::test
