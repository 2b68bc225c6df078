#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace lanyue::test {

// An in-process HTTP server on 127.0.0.1 and an ephemeral port, running on its own thread
// for the lifetime of the object. Register handlers on `http` before calling Start().
class TestServer {
public:
    TestServer() = default;
    ~TestServer() { Stop(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    httplib::Server http;

    void Start() {
        port_ = http.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http.listen_after_bind(); });
        // The socket already listens; waiting for the accept loop keeps Stop() from
        // racing ahead of it.
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        if (thread_.joinable()) {
            http.stop();
            thread_.join();
        }
    }
    [[nodiscard]] int Port() const { return port_; }
    [[nodiscard]] std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    [[nodiscard]] std::string Url(const std::string& path) const { return Base() + path; }

private:
    int port_ = 0;
    std::thread thread_;
};

}  // namespace lanyue::test
