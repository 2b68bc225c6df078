#pragma once

// What the program and its browser module (lanyue_web, loaded on first use) say to each
// other. The module links Qt WebEngine and nothing of the program: everything it needs
// crosses here, so the program never maps WebEngine until a browser window opens, and the
// module holds no second copy of the program's state. Header only, no signals.

#include <QString>
#include <functional>
#include <vector>

#include "core/net/cookie_jar.h"  // CookieRecord, a plain struct; the module calls nothing of it

class QWidget;

namespace lanyue {

// An embedded browser placed in a window. The object is its widget: the widget's parent
// owns and deletes it.
class WebPane {
public:
    virtual ~WebPane() = default;

    [[nodiscard]] virtual QWidget* Widget() = 0;
    // Goes to an address as a person would type it ("bbs.example.cn" included).
    virtual void Navigate(const QString& address) = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Reload() = 0;
    virtual void Stop() = 0;
    [[nodiscard]] virtual QString Address() const = 0;
    [[nodiscard]] virtual QString Title() const = 0;
    // The text a status bar would show: the address of the link under the mouse.
    [[nodiscard]] virtual QString StatusText() const = 0;

    // A page starts loading or the address changes.
    std::function<void()> onLoadStarted;
    // A link or script asked for a new window, which the pane has refused; `requested` is
    // the address it would have shown.
    std::function<void(const QString& requested)> onNewWindowRequested;
};

// The browser profile's one-time setup.
struct WebProfileSetup {
    QString storageFolder;  // the profile's own files (cache, local storage)
    // Cookies the pages set or change, and those they remove: the program's cookie jar
    // follows them. Called on the UI thread.
    std::function<void(const CookieRecord&)> cookieSet;
    std::function<void(const CookieRecord&)> cookieRemoved;
};

class WebModule {
public:
    virtual ~WebModule() = default;

    // Creates the shared profile on the first call; later calls change nothing.
    virtual void Prepare(const WebProfileSetup& setup) = 0;
    // Makes the profile's cookies those of `cookies`: the jar is the store that lasts, the
    // profile keeps none on disk of its own. Removals made here are not reported back.
    virtual void ReplaceCookies(const std::vector<CookieRecord>& cookies) = 0;
    // Adds or changes these cookies, leaving the others.
    virtual void AddCookies(const std::vector<CookieRecord>& cookies) = 0;
    [[nodiscard]] virtual WebPane* CreatePane(QWidget* parent) = 0;
};

// The module's one exported symbol: returns its WebModule, or null when the module was
// built against another version of this header.
inline constexpr int kWebModuleInterface = 1;
inline constexpr const char* kWebModuleEntry = "lanyue_web_module";
using WebModuleEntry = WebModule* (*)(int interfaceVersion);

}  // namespace lanyue
