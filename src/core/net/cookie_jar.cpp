#include "core/net/cookie_jar.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "core/config/endpoints.h"
#include "core/net/url_parts.h"

namespace lanyue {
namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
constexpr std::string_view kFileHeader =
    "# Netscape HTTP Cookie File\n# Written by lanyue; every line is a login, keep this file private.\n\n";

std::filesystem::path DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share";
    return {};
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// A subdomain cookie is written with a leading dot, as libcurl and browsers write it.
void Normalise(CookieRecord& c) {
    if (c.domain.starts_with('.')) c.includeSubdomains = true;
    if (c.includeSubdomains && !c.domain.starts_with('.')) c.domain.insert(0, ".");
    if (c.path.empty()) c.path = "/";
}

bool FitsOneLine(std::string_view text) {
    return text.find_first_of("\t\r\n") == std::string_view::npos;
}

bool Storable(const CookieRecord& c) {
    return !c.domain.empty() && !c.name.empty() && !c.domain.starts_with('#') && FitsOneLine(c.domain) &&
           FitsOneLine(c.path) && FitsOneLine(c.name) && FitsOneLine(c.value);
}

bool Expired(const CookieRecord& c, long long now) {
    return c.expires > 0 && c.expires <= now;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes the whole jar beside itself and renames it into place, so a reader never sees
// half a file; the new file is private from its first byte.
bool ReplaceJar(const std::string& jar, const std::vector<CookieRecord>& cookies) {
    std::string text(kFileHeader);
    for (const auto& c : cookies) text += CookieLine(c) + "\n";
    const std::string fresh = jar + ".new";
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(fresh.c_str(), jar.c_str()) == 0) return true;
    ::unlink(fresh.c_str());
    return false;
}

// An exclusive lock on a file beside the jar. flock() locks belong to one open file,
// so two threads of this process that each open it exclude each other like processes do.
class JarLock {
public:
    explicit JarLock(const std::string& jar)
        : fd_(::open((jar + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~JarLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    JarLock(const JarLock&) = delete;
    JarLock& operator=(const JarLock&) = delete;
    [[nodiscard]] bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

// The cookies that live as long as the process, as a browser keeps them: session cookies, and
// every cookie of a host that is not the forum's. One list per jar file.
struct MemoryJar {
    std::mutex mutex;
    std::map<std::string, std::vector<CookieRecord>> byJar;
};

MemoryJar& Memory() {
    static MemoryJar memory;
    return memory;
}

// The hosts whose lasting cookies are written: the forum's own.
std::vector<std::string> ForumHosts() {
    const Endpoints endpoints = ActiveEndpoints();
    return {UrlHost(endpoints.forumBoard), UrlHost(endpoints.forumMember)};
}

// A cookie the forum's hosts receive: its domain is one of them or a parent domain of one.
bool ForumCookie(const CookieRecord& c, const std::vector<std::string>& hosts) {
    std::string domain = AsciiLower(c.domain);
    if (domain.starts_with('.')) domain.erase(0, 1);
    if (domain.find('.') == std::string::npos) return false;
    return std::any_of(hosts.begin(), hosts.end(), [&domain](const std::string& host) {
        return host == domain || host.ends_with("." + domain);
    });
}

// Only a lasting login of the forum outlives the program.
bool BelongsInFile(const CookieRecord& c, const std::vector<std::string>& hosts) {
    return c.expires > 0 && ForumCookie(c, hosts);
}

// The jar file's cookies that belong there; anything else an older version wrote is not read.
std::vector<CookieRecord> FileCookies(const std::string& jar, const std::vector<std::string>& hosts) {
    auto cookies = ParseCookieLines(ReadWhole(jar));
    std::erase_if(cookies, [&hosts](const CookieRecord& c) { return !BelongsInFile(c, hosts); });
    return cookies;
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
    // Made here first, private, so that no later writer ever finds it readable by others.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    ::fchmod(fd, 0600);
    ::close(fd);
    return file;
}

std::vector<CookieRecord> ParseCookieLines(std::string_view text) {
    std::vector<CookieRecord> cookies;
    size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);

        CookieRecord c;
        if (line.starts_with(kHttpOnlyPrefix)) {
            c.httpOnly = true;
            line.remove_prefix(kHttpOnlyPrefix.size());
        } else if (line.empty() || line.starts_with('#')) {
            continue;
        }
        auto f = Fields(line);
        if (f.size() != 6 && f.size() != 7) continue;  // a cookie with an empty value may lose its tab
        auto [ptr, ec] = std::from_chars(f[4].data(), f[4].data() + f[4].size(), c.expires);
        if (ec != std::errc() || ptr != f[4].data() + f[4].size()) continue;
        c.domain = f[0];
        c.includeSubdomains = f[1] == "TRUE";
        c.path = f[2];
        c.secure = f[3] == "TRUE";
        c.name = f[5];
        if (f.size() == 7) c.value = f[6];
        Normalise(c);
        // A field with a carriage return left in it (a line that ended in several) is no cookie
        // the jar could write back, nor one a request may carry in its Cookie header.
        if (Storable(c)) cookies.push_back(std::move(c));
    }
    return cookies;
}

std::string CookieLine(const CookieRecord& c) {
    return std::string(c.httpOnly ? kHttpOnlyPrefix : "") + c.domain + "\t" +
           (c.includeSubdomains ? "TRUE" : "FALSE") + "\t" + c.path + "\t" + (c.secure ? "TRUE" : "FALSE") +
           "\t" + std::to_string(c.expires) + "\t" + c.name + "\t" + c.value;
}

bool SameCookie(const CookieRecord& a, const CookieRecord& b) {
    return AsciiLower(a.domain) == AsciiLower(b.domain) && a.path == b.path && a.name == b.name;
}

std::vector<CookieRecord> ReadCookieJar() {
    std::string jar = CookieJarPath();
    if (jar.empty()) return {};
    auto cookies = FileCookies(jar, ForumHosts());
    {
        MemoryJar& memory = Memory();
        std::lock_guard lock(memory.mutex);
        const auto& held = memory.byJar[jar];
        cookies.insert(cookies.end(), held.begin(), held.end());
    }
    const long long now = std::time(nullptr);
    std::erase_if(cookies, [now](const CookieRecord& c) { return Expired(c, now); });
    return cookies;
}

bool ChangeCookieJar(const std::function<void(std::vector<CookieRecord>&)>& change) {
    std::string jar = CookieJarPath();
    if (jar.empty()) return false;
    JarLock lock(jar);
    if (!lock.Held()) return false;
    MemoryJar& memory = Memory();
    std::lock_guard memoryLock(memory.mutex);
    std::vector<CookieRecord>& held = memory.byJar[jar];
    const std::vector<std::string> hosts = ForumHosts();
    auto cookies = FileCookies(jar, hosts);
    cookies.insert(cookies.end(), held.begin(), held.end());
    change(cookies);
    const long long now = std::time(nullptr);
    std::erase_if(cookies, [now](const CookieRecord& c) { return Expired(c, now) || !Storable(c); });
    std::vector<CookieRecord> lasting, fleeting;
    for (auto& c : cookies) (BelongsInFile(c, hosts) ? lasting : fleeting).push_back(std::move(c));
    if (!ReplaceJar(jar, lasting)) return false;
    held = std::move(fleeting);
    return true;
}

bool StoreCookie(const CookieRecord& cookie) {
    CookieRecord c = cookie;
    Normalise(c);
    if (!Storable(c)) return false;
    return ChangeCookieJar([&c](std::vector<CookieRecord>& cookies) {
        auto same =
            std::find_if(cookies.begin(), cookies.end(), [&c](const auto& o) { return SameCookie(o, c); });
        if (same != cookies.end())
            *same = c;
        else
            cookies.push_back(c);
    });
}

bool RemoveCookie(std::string_view domain, std::string_view path, std::string_view name) {
    CookieRecord key;
    key.domain = domain;
    key.path = path;
    key.name = name;
    Normalise(key);
    return ChangeCookieJar([&key](std::vector<CookieRecord>& cookies) {
        std::erase_if(cookies, [&key](const CookieRecord& c) { return SameCookie(c, key); });
    });
}

}  // namespace lanyue
