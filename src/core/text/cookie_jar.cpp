#include "core/text/cookie_jar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace lanyue {
namespace {

std::filesystem::path DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share";
    return {};
}

}  // namespace

std::string CookieJarPath() {
    auto home = DataHome();
    if (home.empty()) return {};
    auto folder = home / "lanyue";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return {};
    auto file = (folder / "cookies.txt").string();
    // libcurl keeps the mode of an existing jar when it rewrites it, so the file is
    // made here first, private, before libcurl ever writes to it.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    ::fchmod(fd, 0600);
    ::close(fd);
    return file;
}

}  // namespace lanyue
