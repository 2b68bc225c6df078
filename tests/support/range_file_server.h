#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "support/test_server.h"

namespace lanyue::test {

// How the file server misbehaves.
struct ServerFaults {
    bool honourRange = true;
    bool sendLength = true;  // false: chunked answers without Content-Length
    int busyAnswers = 0;     // this many first requests get 503
    int dropAnswers = 0;     // this many first answers with a body break off at a random byte
    // Answers one connection carries before the server closes it (read when the server starts).
    int answersPerConnection = 1;
    // Bytes per second for one answer by its first byte; 0 is unthrottled.
    std::function<int64_t(int64_t firstByte)> throttle;
};

// One request as the server saw it.
struct SeenRequest {
    int64_t rangeBegin = -1;  // -1 without a Range header
    bool ifRange = false;
    int status = 0;
    int64_t rangeLast = -1;  // -1 for an open range or none
    int clientPort = 0;      // tells the client's connections apart
};

// Serves one file at "/file.bin" from 127.0.0.1, honouring Range and If-Range (strong ETag) unless
// told to misbehave, and counts what it was asked and what it sent.
class RangeFileServer {
public:
    explicit RangeFileServer(std::string body, ServerFaults faults = {});
    ~RangeFileServer();

    [[nodiscard]] std::string Url() const { return server_.Url("/file.bin"); }
    [[nodiscard]] std::string Base() const { return server_.Base(); }
    httplib::Server& Http() { return server_.http; }

    // A new file under the same address, with a new ETag.
    void ReplaceFile(std::string body);
    void SetFaults(ServerFaults faults);
    [[nodiscard]] std::vector<SeenRequest> Requests() const;
    [[nodiscard]] int64_t BytesSent() const;
    void ClearCounts();

private:
    struct Answer;
    void Serve(const httplib::Request& req, httplib::Response& res);

    mutable std::mutex mutex_;
    std::shared_ptr<const std::string> body_;
    std::string etag_;
    int version_ = 1;
    ServerFaults faults_;
    std::vector<SeenRequest> seen_;
    int64_t sent_ = 0;
    std::mt19937 random_{12345};
    TestServer server_;
};

// Sizes of test files: a few MiB, so ranges of at least 1 MiB still split.
[[nodiscard]] std::string RandomBytes(size_t size, uint32_t seed);

}  // namespace lanyue::test
