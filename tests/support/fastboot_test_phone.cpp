/*
 * Plays a phone in fastboot mode over TCP, so a flashing host can be tested without hardware. The
 * line's thread runs Serve for one connection at a time: a handshake, then length-prefixed
 * commands, each of which is recorded and then hung on, failed on request, or passed to Handle.
 * The test's thread sets failures and hangs and reads the records through the public methods,
 * which share one mutex with the serving thread. Faults have to be set before the command they are
 * meant for arrives.
 */
#include <cstdio>
#include <mutex>

#include "support/phone_line.h"
#include "support/test_phones.h"

namespace lanyue::test {

namespace {

constexpr size_t kMaxCommand = 4096;  // the protocol allows 64 bytes; anything past this is noise
constexpr const char* kDefaultMaxDownload = "0x10000000";

// Pads to eight lower-case hex digits: 4096 gives "00001000". Larger values simply grow, and the
// 16 digits of a full 64-bit value still fit the buffer.
std::string Hex8(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(value));
    return text;
}

// Searching backwards from position 0 can match at the start alone, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

class FastbootTestPhone::Impl {
public:
    explicit Impl(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {
        // A caller's own limit is kept. It has to be text that parses as a number, because the
        // download command converts it for its size check.
        if (!vars_.count("max-download-size")) vars_["max-download-size"] = kDefaultMaxDownload;
        // Serve reads through `line_`, so the pointer is assigned first and the thread started
        // after it.
        line_ = std::make_unique<PhoneLine>([this](int socket) { Serve(socket); });
        line_->Start();
    }

    // Guards the records, the pending faults and `rebooted`, which the serving thread and the
    // test's thread both use.
    mutable std::mutex mutex;
    // Separate from `mutex`, so a log function may call getters such as Commands() without
    // blocking on itself.
    mutable std::mutex logMutex;
    PhoneLog log;
    std::vector<std::pair<std::string, std::string>> failures;
    std::vector<std::string> hangs;
    std::vector<std::string> commands, flashOrder, erased;
    std::map<std::string, std::string> flashed;
    bool rebooted = false;

    [[nodiscard]] int Port() const { return line_->Port(); }

private:
    void Log(const std::string& line) const {
        // Held while the log function runs, so SetLog waits for a call in progress. The log
        // function must not call SetLog itself, since the mutex is not recursive.
        std::lock_guard lock(logMutex);
        if (log) log(line);
    }

    // One packet: 8-byte big-endian length, then the bytes.
    bool ReadPacket(int socket, std::string& packet, uint64_t limit) {
        unsigned char head[8];
        if (!line_->Read(socket, reinterpret_cast<char*>(head), sizeof head)) return false;
        uint64_t size = 0;
        // Each byte shifts the earlier ones up: six zero bytes followed by 01 02 give 258.
        for (unsigned char b : head) size = size << 8 | b;
        // Checked before the resize, so a nonsense length ends the connection instead of
        // allocating that much memory.
        if (size > limit) return false;
        packet.resize(size);
        return size == 0 || line_->Read(socket, packet.data(), size);
    }

    bool Answer(int socket, const std::string& answer) {
        // Logs at most 64 characters, while the whole answer is sent.
        Log("fastboot < " + answer.substr(0, 64));
        std::string packet(8, '\0');
        uint64_t size = answer.size();
        // Fills the length from its last byte to its first: for 300, byte 7 becomes 0x2c, byte 6
        // becomes 0x01 and the rest stay zero.
        for (int i = 7; i >= 0; --i, size >>= 8) packet[i] = static_cast<char>(size & 0xff);
        return PhoneLine::Send(socket, packet + answer);
    }

    // The failure set for this command, taken so that it answers once.
    bool TakeFailure(const std::string& command, std::string& message) {
        // Entries are tried in the order they were added and one is used up per match, so adding
        // the same prefix twice fails two matching commands.
        std::lock_guard lock(mutex);
        for (auto it = failures.begin(); it != failures.end(); ++it) {
            if (StartsWith(command, it->first)) {
                message = it->second;
                failures.erase(it);
                return true;
            }
        }
        return false;
    }

    bool TakeHang(const std::string& command) {
        std::lock_guard lock(mutex);
        for (auto it = hangs.begin(); it != hangs.end(); ++it) {
            if (StartsWith(command, *it)) {
                hangs.erase(it);
                return true;
            }
        }
        return false;
    }

    void Serve(int socket) {
        {
            std::lock_guard lock(mutex);
            // After "reboot", new connections are closed without a handshake, as if the phone had
            // left fastboot.
            if (rebooted) return;
        }
        char hello[4];
        // Four bytes are consumed but just the first two are compared, so the host's version
        // digits do not matter.
        if (!line_->Read(socket, hello, sizeof hello) || std::string(hello, 2) != "FB") return;
        if (!PhoneLine::Send(socket, "FB01")) return;
        // Belongs to this connection: an image downloaded but not flashed is lost when the
        // connection ends.
        std::string download;
        std::string command;
        while (ReadPacket(socket, command, kMaxCommand)) {
            Log("fastboot > " + command);
            {
                std::lock_guard lock(mutex);
                // Recorded before the faults are looked at, so Commands() also lists commands that
                // hang or fail.
                commands.push_back(command);
            }
            // Hangs come before failures. If both match, the failure stays pending for a later
            // command.
            if (TakeHang(command)) {
                // A phone that stopped answering: the connection stays open, nothing comes back,
                // until the other side gives up.
                char byte;
                // Incoming bytes are discarded until the peer closes or the line is stopping, so a
                // hung connection cannot block the destructor.
                while (line_->Read(socket, &byte, 1)) {
                }
                return;
            }
            std::string failure;
            if (TakeFailure(command, failure)) {
                if (!Answer(socket, "FAIL" + failure)) return;
                // Handle is skipped, so a failed flash records nothing and leaves the downloaded
                // image in place for a retry on the same connection.
                continue;
            }
            if (!Handle(socket, command, download)) return;
        }
    }

    // Answers one command; false when the connection ends.
    bool Handle(int socket, const std::string& command, std::string& download) {
        if (StartsWith(command, "getvar:")) {
            const std::string name = command.substr(7);
            if (name == "all") {
                // Sends one INFO packet per variable, in key order, and the closing OKAY tells the
                // host that the list is complete.
                for (const auto& [k, v] : vars_)
                    if (!Answer(socket, "INFO" + k + ": " + v)) return false;
                return Answer(socket, "OKAY");
            }
            auto it = vars_.find(name);
            return Answer(socket, it == vars_.end() ? "FAILGetVar Variable Not found" : "OKAY" + it->second);
        }
        if (StartsWith(command, "download:")) {
            uint64_t size = 0;
            try {
                // The size is hex without a prefix: "download:00001000" means 4096 bytes. Text
                // that is not a number and values too large for the type both throw and are
                // answered with FAIL.
                size = std::stoull(command.substr(9), nullptr, 16);
            } catch (...) {
                return Answer(socket, "FAILinvalid data size");
            }
            // Base 0 lets the limit be written as hex with 0x or as decimal.
            if (size == 0 || size > std::stoull(vars_["max-download-size"], nullptr, 0))
                return Answer(socket, "FAILdata too large");
            if (!Answer(socket, "DATA" + Hex8(size))) return false;
            download.clear();
            std::string packet;
            while (download.size() < size) {
                // The limit is what is still missing, so the image ends at exactly the announced
                // size. With 10 bytes announced and 4 received, a packet of 6 completes it and one
                // of 7 ends the connection.
                if (!ReadPacket(socket, packet, size - download.size())) return false;
                download += packet;
            }
            Log("fastboot > " + std::to_string(size) + " bytes of data");
            return Answer(socket, "OKAY");
        }
        if (StartsWith(command, "flash:")) {
            if (download.empty()) return Answer(socket, "FAILno image downloaded");
            const std::string partition = command.substr(6);
            {
                std::lock_guard lock(mutex);
                // Flashing a partition twice leaves two entries here, while `flashed` keeps the
                // later bytes.
                flashOrder.push_back(partition);
                flashed[partition] = download;
            }
            // An image serves one flash; the next flash needs its own download.
            download.clear();
            return Answer(socket, "OKAY");
        }
        if (StartsWith(command, "erase:")) {
            {
                std::lock_guard lock(mutex);
                erased.push_back(command.substr(6));
            }
            return Answer(socket, "OKAY");
        }
        if (command == "reboot") {
            {
                std::lock_guard lock(mutex);
                // Set before the answer goes out, so a host that has seen OKAY also finds
                // Rebooted() true.
                rebooted = true;
            }
            Answer(socket, "OKAY");
            return false;
        }
        if (command == "reboot-bootloader") {
            // `rebooted` stays false here: this connection ends, but the host can connect again.
            Answer(socket, "OKAY");
            return false;
        }
        return Answer(socket, "FAILunknown command");
    }

    // Needs no lock: filled before the line starts and used by the serving thread alone
    // afterwards.
    std::map<std::string, std::string> vars_;
    std::unique_ptr<PhoneLine> line_;  // last: its thread stops before the rest goes
};

FastbootTestPhone::FastbootTestPhone(std::map<std::string, std::string> vars)
    : impl_(std::make_unique<Impl>(std::move(vars))) {}

void FastbootTestPhone::SetLog(PhoneLog log) {
    std::lock_guard lock(impl_->logMutex);
    impl_->log = std::move(log);
}

// Defined where Impl is complete, so that it can be deleted here. Destroying it joins the serving
// thread.
FastbootTestPhone::~FastbootTestPhone() = default;

int FastbootTestPhone::Port() const {
    return impl_->Port();
}

std::string FastbootTestPhone::Serial() const {
    return "tcp:127.0.0.1:" + std::to_string(Port());
}

void FastbootTestPhone::FailCommand(std::string prefix, std::string message) {
    std::lock_guard lock(impl_->mutex);
    impl_->failures.emplace_back(std::move(prefix), std::move(message));
}

void FastbootTestPhone::HangOn(std::string prefix) {
    std::lock_guard lock(impl_->mutex);
    impl_->hangs.push_back(std::move(prefix));
}

std::vector<std::string> FastbootTestPhone::Commands() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->commands;
}

std::vector<std::string> FastbootTestPhone::FlashOrder() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->flashOrder;
}

std::map<std::string, std::string> FastbootTestPhone::Flashed() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->flashed;
}

std::vector<std::string> FastbootTestPhone::Erased() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->erased;
}

bool FastbootTestPhone::Rebooted() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->rebooted;
}

}  // namespace lanyue::test
