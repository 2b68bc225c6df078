/*
 * Runs an adb server of its own on a free port while a PrivateAdbServer lives. The constructor
 * saves and overrides the port variable before starting the server; the destructor stops the
 * server, then restores the variable. The environment belongs to the whole process, so nested
 * objects must end in reverse order.
 */
#include "support/test_phones.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "support/run_program.h"

namespace lanyue::test {

namespace {

constexpr const char* kAdbPortVariable = "ANDROID_ADB_SERVER_PORT";

// A port nothing listens on at the moment of asking.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    // Closing lets adb bind the port. If any step above failed, the result is 0.
    if (s >= 0) ::close(s);
    return port;
}

}  // namespace

PrivateAdbServer::PrivateAdbServer() : port_(FreePort()) {
    if (const char* earlier = std::getenv(kAdbPortVariable)) {
        // The flag tells a variable set to an empty string from one not set, which the destructor
        // must unset.
        hadPort_ = true;
        earlierPort_ = earlier;
    }
    ::setenv(kAdbPortVariable, std::to_string(port_).c_str(), 1);
    started_ = RunProgram({"adb", "-P", std::to_string(port_), "start-server"}).exitCode == 0;
}

PrivateAdbServer::~PrivateAdbServer() {
    RunProgram({"adb", "-P", std::to_string(port_), "kill-server"});
    if (hadPort_)
        ::setenv(kAdbPortVariable, earlierPort_.c_str(), 1);
    else
        ::unsetenv(kAdbPortVariable);
}

}  // namespace lanyue::test
