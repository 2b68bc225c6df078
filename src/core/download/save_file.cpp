#include "core/download/save_file.h"

#include "core/download/disk_flusher.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lanyue {

SaveFile::~SaveFile() {
    std::string ignored;
    Close(ignored);
}

std::string SaveFile::Reason(const char* what, int err) const {
    if (err == ENOSPC || err == EDQUOT) return "disk full while writing " + path_;
    return std::string("cannot ") + what + " " + path_ + ": " + std::strerror(err);
}

bool SaveFile::Open(const std::string& path, bool fresh, std::string& error) {
    path_ = path;
    busy_ = false;
    if (path.empty()) {
        error = "no file to save to";
        return false;
    }
    // A file that was renamed or removed between the open and the lock was another task's last
    // step: open again, whatever now has the name is the one to lock.
    for (int attempt = 0; attempt < 8; ++attempt) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error = Reason("create", errno);
            return false;
        }
        struct stat st {};
        regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
        if (!regular_) break;  // devices and pipes are written in place, unlocked
        // The file is emptied only once it is ours: a refused task leaves the other's bytes alone.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd_);
            fd_ = -1;
            if (err == EWOULDBLOCK) {
                busy_ = true;
                error = path + " is being downloaded by another task";
            } else {
                error = Reason("lock", err);
            }
            return false;
        }
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            break;
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        error = Reason("lock", EAGAIN);
        return false;
    }
    if (fresh && regular_ && ::ftruncate(fd_, 0) != 0) {
        error = Reason("create", errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool SaveFile::Reserve(int64_t length, std::string& error) {
    if (!regular_ || length <= 0) return true;
    if (::ftruncate(fd_, length) != 0) {
        error = Reason("size", errno);
        return false;
    }
    // Claims the blocks; file systems without the call simply keep the sparse file.
    if (::fallocate(fd_, 0, 0, length) != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        error = Reason("size", errno);
        return false;
    }
    return true;
}

bool SaveFile::WriteAt(const char* data, size_t size, int64_t offset, std::string& error) {
    unsentBytes_ += static_cast<int64_t>(size);
    if (unsentBytes_ >= kWritebackBytes && regular_ && !writebackPending_->load()) {
        // Starts the disk on what is written so far, so the flush that ends the download finds
        // little left to do. While an earlier start is still queued, it will take these bytes too.
        const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0) {
            writebackPending_->store(true);
            flusher_.StartWriteback(copy, writebackPending_);
            unsentBytes_ = 0;
        }
    }
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = Reason("write", errno);
            return false;
        }
        if (n == 0) {
            error = Reason("write", ENOSPC);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool SaveFile::Truncate(int64_t length, std::string& error) {
    if (!regular_) return true;
    if (::ftruncate(fd_, length) != 0) {
        error = Reason("size", errno);
        return false;
    }
    return true;
}

bool SaveFile::FlushInBackground(std::function<void()> afterFlush) {
    if (fd_ < 0 || !regular_ || flushPending_->load()) return false;
    const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    flushPending_->store(true);
    flusher_.Flush(copy, flushPending_, std::move(afterFlush));
    return true;
}

bool SaveFile::Flush(std::string& error) {
    if (fd_ < 0) return true;
    if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        error = Reason("write", errno);
        return false;
    }
    return true;
}

bool SaveFile::Close(std::string& error) {
    if (fd_ < 0) return true;
    // A background flush may still hold a duplicate of the descriptor: the lock belongs to the
    // open file, so it is given up here, or a resume right after a stop would find it taken.
    if (regular_) ::flock(fd_, LOCK_UN);
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0 && errno != EINTR) {
        error = Reason("write", errno);
        return false;
    }
    return true;
}

int64_t SaveFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || !regular_ || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

}  // namespace lanyue
