#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lanyue {

class DiskFlusher;

// The file a download writes into, by positioned writes from any number of connections.
// Every failing operation leaves a one-line reason in `error`. Its background work goes to
// `flusher`, which outlives it.
class SaveFile {
public:
    explicit SaveFile(DiskFlusher& flusher) : flusher_(flusher) {}
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // `fresh` empties an existing file; otherwise its bytes stay for a resume. A regular file is
    // held under an exclusive lock while open: when another open file holds it, nothing is changed,
    // Busy() tells and the call fails. The lock ends with the descriptor, so a killed process
    // never leaves one behind.
    bool Open(const std::string& path, bool fresh, std::string& error);
    [[nodiscard]] bool Busy() const { return busy_; }
    // Gives the file its final length and claims the disk space at once, so a full disk shows now.
    bool Reserve(int64_t length, std::string& error);
    bool WriteAt(const char* data, size_t size, int64_t offset, std::string& error);
    bool Truncate(int64_t length, std::string& error);
    // Has what was written so far brought to the disk on another thread, then runs `afterFlush`
    // there; false (and nothing runs) while an earlier request is still under way.
    bool FlushInBackground(std::function<void()> afterFlush = {});
    // Waits until the bytes written so far are on the disk.
    bool Flush(std::string& error);
    bool Close(std::string& error);
    // -1 when closed or not a regular file.
    [[nodiscard]] int64_t Size() const;
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }

private:
    std::string Reason(const char* what, int err) const;

    static constexpr int64_t kWritebackBytes = 8 << 20;

    DiskFlusher& flusher_;
    int fd_ = -1;
    int64_t unsentBytes_ = 0;  // written since the disk was last started on the file
    std::shared_ptr<std::atomic<bool>> flushPending_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> writebackPending_ = std::make_shared<std::atomic<bool>>(false);
    bool regular_ = false;
    bool busy_ = false;
    std::string path_;
};

}  // namespace lanyue
