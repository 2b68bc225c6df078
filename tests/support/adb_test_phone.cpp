/*
 * Plays the phone's end of an adb connection on a local socket, so that tests can run shell
 * commands, file pushes and reboots without a device. Serve reads messages and Handle dispatches
 * them; Open sets up a Stream per service, Sync turns its incoming bytes into file requests, and
 * Pump sends queued payloads one acknowledgement at a time. What the client did is recorded under
 * a mutex, and the AdbTestPhone methods at the end return copies of it to the test.
 */
#include <cstdint>
#include <deque>
#include <mutex>
#include <sstream>

#include "support/phone_line.h"
#include "support/test_phones.h"

namespace lanyue::test {

namespace {

// Message commands: their four letters read as a little-endian word.
constexpr uint32_t kCnxn = 0x4e584e43;
// The lowest byte travels first: 0x4e45504f goes out as 4f 50 45 4e, the letters OPEN.
constexpr uint32_t kOpen = 0x4e45504f;
constexpr uint32_t kOkay = 0x59414b4f;
constexpr uint32_t kClse = 0x45534c43;
constexpr uint32_t kWrte = 0x45545257;
constexpr uint32_t kAuth = 0x48545541;
constexpr uint32_t kVersion = 0x01000001;
// Announced to the client in the CNXN answer, and kept in both directions: ReadMessage refuses a
// larger payload and Open cuts shell output to this size.
constexpr uint32_t kMaxData = 256 * 1024;
constexpr uint32_t kSyncDataMax = 64 * 1024;
constexpr uint32_t kSyncPathMax = 1024;

struct Message {
    uint32_t command = 0, arg0 = 0, arg1 = 0;
    std::string data;
};

// The bytes go through unsigned char because a plain char may be signed, and a byte from 0x80 up
// would then spoil the higher bits.
uint32_t ReadWord(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

std::string Word(uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (8 * i) & 0xff);
    return out;
}

std::string CommandName(uint32_t command) {
    return Word(command);
}

// Splits on runs of whitespace and knows no quoting, so a path with a blank in it becomes two
// words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// One open service of the connection, by the phone's own id.
struct Stream {
    // The client's id for the stream, taken from OPEN; it goes into arg1 of what the phone sends.
    uint32_t remoteId = 0;
    bool sync = false;
    std::deque<std::string> out;  // WRTE payloads still to send
    // Set when a WRTE leaves and cleared by the client's OKAY, so a stream has at most one payload
    // under way.
    bool awaitingAck = false;
    bool closeWhenSent = false;
    // Bytes received but not yet consumed; a sync request may be spread over several WRTE
    // messages, or share one with others.
    std::string syncInput;
    bool receiving = false;  // between SEND and DONE
    std::string path, data;
};

}  // namespace

class AdbTestPhone::Impl {
public:
    // line_ is assigned before Start, because serving a connection reads through line_.
    explicit Impl(std::map<std::string, std::string> props) : props_(std::move(props)) {
        line_ = std::make_unique<PhoneLine>([this](int socket) { Serve(socket); });
        line_->Start();
    }

    // Guards the records and the push failure settings below, which the test and the serving code
    // share.
    mutable std::mutex mutex;
    // Separate from mutex because Sync logs while holding that one; a shared std::mutex would lock
    // up there.
    mutable std::mutex logMutex;
    PhoneLog log;
    std::vector<std::string> shellCommands, reboots;
    std::map<std::string, std::string> files;
    bool failPush = false;
    std::string failPushMessage;

    [[nodiscard]] int Port() const { return line_->Port(); }

private:
    // The callback runs with logMutex held, and for a finished push with mutex held too, so it
    // must not call back into this phone's SetLog, Files or other locking methods.
    void Log(const std::string& line) const {
        std::lock_guard lock(logMutex);
        if (log) log(line);
    }

    // The head is six words: command, arg0, arg1, payload size, byte sum, and the command with all
    // its bits flipped. False, on a failed read or a bad head, ends the connection.
    bool ReadMessage(Message& m) {
        char head[24];
        if (!line_->Read(socket_, head, sizeof head)) return false;
        m.command = ReadWord(head);
        m.arg0 = ReadWord(head + 4);
        m.arg1 = ReadWord(head + 8);
        const uint32_t size = ReadWord(head + 12);
        // Checked before the resize, so a broken head can't ask for a huge buffer.
        if (ReadWord(head + 20) != (m.command ^ 0xffffffff) || size > kMaxData) return false;
        m.data.resize(size);
        return size == 0 || line_->Read(socket_, m.data.data(), size);
    }

    bool Send(uint32_t command, uint32_t arg0, uint32_t arg1, const std::string& data = {}) {
        uint32_t sum = 0;
        // Summed as unsigned bytes: the payload "AB" gives 0x41 + 0x42 = 0x83.
        for (unsigned char c : data) sum += c;
        const std::string head = Word(command) + Word(arg0) + Word(arg1) +
                                 Word(static_cast<uint32_t>(data.size())) + Word(sum) +
                                 Word(command ^ 0xffffffff);
        return PhoneLine::Send(socket_, head + data);
    }

    void Serve(int socket) {
        socket_ = socket;
        streams_.clear();
        Message m;
        while (ReadMessage(m)) {
            if (!Handle(m)) break;
        }
        Log("adb: connection closed");
    }

    // False ends the connection.
    bool Handle(const Message& m) {
        switch (m.command) {
            case kCnxn:
                Log("adb > CNXN " + m.data);
                // A new handshake starts afresh, so streams opened before it are forgotten.
                streams_.clear();
                // The banner is sent at once, without asking for AUTH, which is why an AUTH
                // message counts as unexpected below.
                return Send(kCnxn, kVersion, kMaxData, Banner());
            case kOpen:
                // The service name ends at its NUL; without one, find gives npos and substr keeps
                // the whole payload.
                return Open(m.arg0, m.data.substr(0, m.data.find('\0')));
            case kWrte: {
                // In a received message arg0 is the client's id and arg1 the phone's, so the
                // answer swaps them. The OKAY goes out before the data is handled, ahead of any
                // sync reply.
                if (!Send(kOkay, m.arg1, m.arg0)) return false;
                auto it = streams_.find(m.arg1);
                if (it == streams_.end() || !it->second.sync) return true;
                it->second.syncInput += m.data;
                return Sync(m.arg1);
            }
            case kOkay: {
                auto it = streams_.find(m.arg1);
                if (it == streams_.end()) return true;
                it->second.awaitingAck = false;
                return Pump(m.arg1);
            }
            case kClse:
                streams_.erase(m.arg1);
                return true;
            case kAuth:
            default:
                Log("adb > unexpected " + CommandName(m.command));
                return false;
        }
    }

    std::string Banner() const {
        auto prop = [this](const std::string& name) {
            auto it = props_.find(name);
            return it == props_.end() ? std::string() : it->second;
        };
        return "device::ro.product.name=" + prop("ro.product.name") +
               ";ro.product.model=" + prop("ro.product.model") +
               ";ro.product.device=" + prop("ro.product.device") + ";features=";
    }

    bool Open(uint32_t remoteId, const std::string& service) {
        Log("adb > OPEN " + service);
        // Ids start at 1, which leaves 0 free to mean "no stream" in the CLSE that refuses a
        // service.
        const uint32_t id = nextId_++;
        Stream s;
        s.remoteId = remoteId;
        bool dropAfter = false;
        if (service.rfind("shell:", 0) == 0) {
            const std::string command = service.substr(6);
            {
                std::lock_guard lock(mutex);
                shellCommands.push_back(command);
            }
            const std::string output = Shell(command);
            // Output of 300 KiB becomes payloads of 262144 and 45056 bytes. Empty output queues
            // nothing, so the stream closes right after its OKAY.
            for (size_t at = 0; at < output.size(); at += kMaxData)
                s.out.push_back(output.substr(at, kMaxData));
            s.closeWhenSent = true;
        } else if (service == "sync:") {
            s.sync = true;
        } else if (service.rfind("reboot:", 0) == 0) {
            std::lock_guard lock(mutex);
            reboots.push_back(service.substr(7));
            s.closeWhenSent = true;
            dropAfter = true;
        } else {
            return Send(kClse, 0, remoteId);  // no such service
        }
        streams_[id] = std::move(s);
        // The OKAY must come before the first WRTE, since it tells the client the phone's id. Pump
        // finds the stream by that id, so it has to be in the map already.
        if (!Send(kOkay, id, remoteId) || !Pump(id)) return false;
        return !dropAfter;  // the phone goes away to reboot
    }

    // Sends the stream's next payload once the last one is acknowledged, or closes it when done.
    bool Pump(uint32_t id) {
        auto it = streams_.find(id);
        if (it == streams_.end()) return true;
        Stream& s = it->second;
        if (s.awaitingAck) return true;
        if (!s.out.empty()) {
            s.awaitingAck = true;
            const std::string payload = std::move(s.out.front());
            s.out.pop_front();
            return Send(kWrte, id, s.remoteId, payload);
        }
        if (s.closeWhenSent) {
            // Copied first, because erasing the entry destroys the stream that s refers to.
            const uint32_t remote = s.remoteId;
            streams_.erase(it);
            return Send(kClse, id, remote);
        }
        // Nothing to send and no close asked for: a sync stream stays open for further requests.
        return true;
    }

    // Commands match only in the exact shapes tested here; "ls /sdcard" has two words, not three,
    // and falls through to the "not found" answer.
    std::string Shell(const std::string& command) {
        const auto words = Words(command);
        if (words.empty()) return {};
        if (words[0] == "getprop") {
            if (words.size() == 1) {
                std::string out;
                for (const auto& [k, v] : props_) out += "[" + k + "]: [" + v + "]\r\n";
                return out;
            }
            // An unset property answers with an empty line, not an error.
            auto it = props_.find(words[1]);
            return (it == props_.end() ? std::string() : it->second) + "\r\n";
        }
        // Works on a copy of the pushed files, so a stat or ls after a push reports the size that
        // arrived.
        const std::map<std::string, std::string> pushed = Files();
        if (words.size() == 4 && words[0] == "stat" && words[1] == "-c" && words[2] == "%s") {
            auto it = pushed.find(words[3]);
            if (it == pushed.end()) return "stat: '" + words[3] + "': No such file or directory\r\n";
            return std::to_string(it->second.size()) + "\r\n";
        }
        if (words.size() == 3 && words[0] == "ls" && words[1] == "-l") {
            auto it = pushed.find(words[2]);
            if (it == pushed.end()) return words[2] + ": No such file or directory\r\n";
            // The name after the last slash; without a slash, npos + 1 wraps to 0 and the whole
            // word is kept.
            const std::string name = words[2].substr(words[2].rfind('/') + 1);
            return "-rw-rw-r-- root     sdcard_rw " + std::to_string(it->second.size()) +
                   " 2013-06-01 12:00 " + name + "\r\n";
        }
        // The battery service's report, for a phone given a level (the prop battery.level).
        if (words.size() == 2 && words[0] == "dumpsys" && words[1] == "battery" &&
            props_.count("battery.level"))
            return "Current Battery Service state:\r\n  AC powered: false\r\n  USB powered: true\r\n"
                   "  status: 2\r\n  health: 2\r\n  present: true\r\n  level: " +
                   props_.at("battery.level") + "\r\n  scale: 100\r\n  voltage: 3900\r\n";
        return "/system/bin/sh: " + words[0] + ": not found\r\n";
    }

    // Takes mutex itself, so it must not be called with that lock held.
    std::map<std::string, std::string> Files() const {
        std::lock_guard lock(mutex);
        return files;
    }

    // Answers every whole sync request that has arrived on the stream.
    bool Sync(uint32_t id) {
        Stream& s = streams_[id];
        // A reply is four letters, the body's length and the body; an OKAY with no body is eight
        // bytes.
        auto reply = [&s](const std::string& id4, const std::string& body) {
            s.out.push_back(id4 + Word(static_cast<uint32_t>(body.size())) + body);
        };
        while (s.syncInput.size() >= 8) {
            const std::string request = s.syncInput.substr(0, 4);
            const uint32_t size = ReadWord(s.syncInput.data() + 4);
            // Handled ahead of the size check because the word after DONE is the file's time in
            // the sync protocol, not a length; just the eight-byte head is removed.
            if (request == "DONE" || request == "QUIT") {
                s.syncInput.erase(0, 8);
                if (request == "QUIT") {
                    s.closeWhenSent = true;
                    break;
                }
                if (!s.receiving) continue;
                s.receiving = false;
                std::lock_guard lock(mutex);
                if (failPush) {
                    // The failure is used up by one push: that file is not kept, and the next push
                    // succeeds unless FailPush is called again.
                    failPush = false;
                    Log("adb < FAIL " + failPushMessage);
                    reply("FAIL", failPushMessage);
                } else {
                    Log("adb: kept " + s.path + " (" + std::to_string(s.data.size()) + " bytes)");
                    files[s.path] = std::move(s.data);
                    reply("OKAY", {});
                }
                s.data.clear();
                continue;
            }
            const uint32_t limit = request == "DATA" ? kSyncDataMax : kSyncPathMax;
            if (size > limit) return false;  // a broken request: the phone hangs up
            // The rest of the body is still to come, so the bytes stay in syncInput until the next
            // WRTE; a 10-byte path needs 18 bytes in all.
            if (s.syncInput.size() < 8 + size) break;
            const std::string body = s.syncInput.substr(8, size);
            s.syncInput.erase(0, 8 + size);
            if (request == "DATA" && s.receiving) {
                s.data += body;
            } else if (request == "SEND") {
                Log("adb > SEND " + body);
                s.receiving = true;
                // The body is the path, a comma and the mode. Cutting at the last comma turns
                // "/sdcard/a,b.zip,33206" into "/sdcard/a,b.zip".
                s.path = body.substr(0, body.rfind(','));
                s.data.clear();
            } else if (request == "STAT") {
                Log("adb > STAT " + body);
                // Queued directly, not through reply, because a STAT answer has no length word:
                // three words follow the letters.
                s.out.push_back("STAT" + Stat(body));
            } else if (request == "LIST") {
                // Every folder is listed as empty: the closing DONE entry comes at once, its four
                // words zero.
                s.out.push_back("DONE" + std::string(16, '\0'));
            } else {
                Log("adb > sync " + request + " (refused)");
                reply("FAIL", "unsupported sync request " + request);
                s.closeWhenSent = true;
                break;
            }
        }
        return Pump(id);
    }

    // mode, size and time of a path, zeros for one that does not exist.
    std::string Stat(const std::string& path) const {
        // Trailing slashes are dropped so that "/sdcard/" matches "/sdcard", while "/" itself
        // stays.
        std::string trimmed = path;
        while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
        const auto pushed = Files();
        auto it = pushed.find(trimmed);
        if (it != pushed.end())
            return Word(0100644) + Word(static_cast<uint32_t>(it->second.size())) + Word(1370088000);
        // Folders that exist without a push. The octal modes tell the kinds apart: 040771 is a
        // directory, 0100644 a regular file.
        static const char* const folders[] = {"/", "/sdcard", "/data", "/data/local/tmp", "/cache"};
        for (const char* f : folders)
            if (trimmed == f) return Word(040771) + Word(4096) + Word(1370088000);
        return std::string(12, '\0');
    }

    std::map<std::string, std::string> props_;
    int socket_ = -1;
    uint32_t nextId_ = 1;
    std::map<uint32_t, Stream> streams_;
    std::unique_ptr<PhoneLine> line_;  // last: its thread stops before the rest goes
};

AdbTestPhone::AdbTestPhone(std::map<std::string, std::string> props)
    : impl_(std::make_unique<Impl>(std::move(props))) {}

// Waits for a log call in progress, so once this returns the former callback is no longer run.
void AdbTestPhone::SetLog(PhoneLog log) {
    std::lock_guard lock(impl_->logMutex);
    impl_->log = std::move(log);
}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
AdbTestPhone::~AdbTestPhone() = default;

int AdbTestPhone::Port() const {
    return impl_->Port();
}

std::string AdbTestPhone::Serial() const {
    return "127.0.0.1:" + std::to_string(Port());
}

std::vector<std::string> AdbTestPhone::ShellCommands() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->shellCommands;
}

std::map<std::string, std::string> AdbTestPhone::Files() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->files;
}

std::vector<std::string> AdbTestPhone::Reboots() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->reboots;
}

// Applies to the next push that reaches DONE, so call it before that push ends; flag and message
// change under one lock and are seen together.
void AdbTestPhone::FailPush(std::string message) {
    std::lock_guard lock(impl_->mutex);
    impl_->failPush = true;
    impl_->failPushMessage = std::move(message);
}

}  // namespace lanyue::test
