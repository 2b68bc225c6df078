#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lanyue::test {

// Where a phone reports what it receives and answers, one line at a time (the standalone phone
// writes them to standard error); empty for silence.
using PhoneLog = std::function<void(const std::string& line)>;

// A phone in fastboot mode on 127.0.0.1, speaking fastboot's TCP transport ("FB01" both ways,
// then 8-byte big-endian length-prefixed packets) to the real fastboot program, one connection
// after another, served by its own thread. It records what it receives.
class FastbootTestPhone {
public:
    // vars answer getvar:<name> (e.g. {"product","aries"}); unknown ones answer
    // FAIL"GetVar Variable Not found" as the phone's bootloader does, except max-download-size,
    // which the real fastboot asks before every download (default 0x10000000).
    explicit FastbootTestPhone(std::map<std::string, std::string> vars);
    // So that a phone of one variable reads FastbootTestPhone phone({{"product", "aries"}}): with the
    // map alone that call is ambiguous (a pair of char pointers is also an iterator range).
    explicit FastbootTestPhone(std::initializer_list<std::pair<const std::string, std::string>> vars)
        : FastbootTestPhone(std::map<std::string, std::string>(vars)) {}
    ~FastbootTestPhone();
    FastbootTestPhone(const FastbootTestPhone&) = delete;
    FastbootTestPhone& operator=(const FastbootTestPhone&) = delete;

    // Where to report each command and answer from now on.
    void SetLog(PhoneLog log);
    [[nodiscard]] int Port() const;
    [[nodiscard]] std::string Serial() const;  // "tcp:127.0.0.1:<port>"
    // The first command starting with `prefix` (e.g. "flash:system", "erase:cache") answers
    // FAIL<message>; later ones are answered as usual.
    void FailCommand(std::string prefix, std::string message);
    // The first command starting with `prefix` is never answered: the phone holds the connection
    // and stays silent, as one that stopped answering mid-flash.
    void HangOn(std::string prefix);
    // Every command in arrival order: "getvar:product", "download:0000abcd", "flash:boot", ...
    [[nodiscard]] std::vector<std::string> Commands() const;
    // Partitions of the flash: commands that succeeded, in order.
    [[nodiscard]] std::vector<std::string> FlashOrder() const;
    // Partition -> the bytes last flashed to it.
    [[nodiscard]] std::map<std::string, std::string> Flashed() const;
    [[nodiscard]] std::vector<std::string> Erased() const;
    // "reboot" was received; from then on the phone accepts connections but answers nothing,
    // as a phone that has left its bootloader. "reboot-bootloader" comes back and answers.
    [[nodiscard]] bool Rebooted() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A phone in adb mode on 127.0.0.1, speaking adb's TCP transport (CNXN, OPEN, OKAY, WRTE,
// CLSE; no AUTH) to the real adb server that `adb connect`s to it. Its banner advertises no
// features, so adb uses the plain `shell:` service and the first `sync:` protocol. Services:
//   shell:getprop [NAME]     the props; like the phone's own shell, lines end in "\r\n"
//   shell:stat -c %s PATH    the size of a pushed file
//   shell:ls -l PATH         toolbox's long line for a pushed file (size in the fourth column)
//   shell:dumpsys battery    the battery service's report, when the props give battery.level
//   shell:<anything else>    "/system/bin/sh: <word>: not found"
//   sync:                    STAT, SEND/DATA/DONE, LIST (empty), RECV (FAIL), QUIT
//   reboot:<target>          recorded; the phone then drops the connection, as it goes away
class AdbTestPhone {
public:
    // props answer `getprop <name>` (e.g. {"ro.product.device","aries"}); ro.product.name,
    // .model and .device also fill the connection banner that `adb devices -l` shows.
    explicit AdbTestPhone(std::map<std::string, std::string> props);
    explicit AdbTestPhone(std::initializer_list<std::pair<const std::string, std::string>> props)
        : AdbTestPhone(std::map<std::string, std::string>(props)) {}
    ~AdbTestPhone();
    AdbTestPhone(const AdbTestPhone&) = delete;
    AdbTestPhone& operator=(const AdbTestPhone&) = delete;

    // Where to report each message and service from now on.
    void SetLog(PhoneLog log);
    [[nodiscard]] int Port() const;
    [[nodiscard]] std::string Serial() const;  // "127.0.0.1:<port>"
    // The shell: services run, in order (the command after "shell:").
    [[nodiscard]] std::vector<std::string> ShellCommands() const;
    // Pushed path -> bytes, for every push that ended in OKAY.
    [[nodiscard]] std::map<std::string, std::string> Files() const;
    // Targets of reboot: services in order: "recovery", "bootloader", "" (plain reboot).
    [[nodiscard]] std::vector<std::string> Reboots() const;
    // The next push answers FAIL<message> at its end and keeps nothing.
    void FailPush(std::string message);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A private adb server on a free port for one test: started with `adb start-server`, stopped with
// `adb kill-server` on that port. While it lives, ANDROID_ADB_SERVER_PORT names its port in this
// process's environment (and so in every program it starts); the earlier value comes back after.
class PrivateAdbServer {
public:
    PrivateAdbServer();
    ~PrivateAdbServer();
    PrivateAdbServer(const PrivateAdbServer&) = delete;
    PrivateAdbServer& operator=(const PrivateAdbServer&) = delete;

    [[nodiscard]] int Port() const { return port_; }
    // The server answered `adb start-server` with success.
    [[nodiscard]] bool Started() const { return started_; }

private:
    int port_ = 0;
    bool started_ = false;
    bool hadPort_ = false;
    std::string earlierPort_;
};

}  // namespace lanyue::test
