/*
 * Loads the browser module and ties its cookies to the program's jar. LoadWebModule asks
 * BrowserRefusal first, then gives the loader a setup step that ends in Prepare, with callbacks
 * that carry the pages' cookie changes into the jar. The two copy functions carry cookies the
 * other way and need a module already prepared.
 */
#include "gui/forum/web_module_loader.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/net/cookie_jar.h"
#include "gui/forum/web_module.h"
#include "gui/host/module_library.h"

namespace lanyue {
namespace {

const QString kModuleFile = QStringLiteral("lanyue_web.so");

// The profile lies beside the cookie jar: a jar at /data/a/jar gives /data/a/web. Without a jar
// path, the user's data folder is used.
QString StorageFolder() {
    const std::string jar = CookieJarPath();
    if (!jar.empty()) return QFileInfo(QString::fromStdString(jar)).path() + "/web";
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/lanyue/web";
}

}  // namespace

QStringList WebModuleCandidates() {
    return ModuleCandidates(kModuleFile);
}

// The value must be exactly "1"; "true" still refuses root. For other users it is not looked at.
QString BrowserRefusal(bool root, const QByteArray& allowRoot) {
    if (!root || allowRoot == "1") return {};
    return QStringLiteral(
        "以 root 身份运行时不能打开内置浏览器。\n"
        "浏览器的沙盒在 root 身份下无法启用，而论坛网页经由未加密的 HTTP 传来；"
        "没有沙盒，一个被篡改的网页就能控制整台电脑。\n"
        "请以普通用户身份运行本软件。确需以 root 身份打开时，请设置环境变量 LANYUE_ALLOW_ROOT_BROWSER=1。");
}

QString BrowserRefusal() {
    return BrowserRefusal(::geteuid() == 0, qgetenv("LANYUE_ALLOW_ROOT_BROWSER"));
}

WebModule* LoadWebModule(QString* error) {
    // Asked before loading, so a refused run never maps the engine.
    if (const QString refusal = BrowserRefusal(); !refusal.isEmpty()) {
        if (error) *error = refusal;
        return nullptr;
    }
    return LoadModule<WebModule>(
        WebModuleCandidates(), kWebModuleEntry, kWebModuleInterface,
        [](WebModule& module) {
            // Read by the engine when it starts, which is after this point. As root Chromium
            // refuses to start its sandbox; BrowserRefusal has let this root run go on without it.
            if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
                qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            WebProfileSetup setup;
            setup.storageFolder = StorageFolder();
            QDir().mkpath(setup.storageFolder);
            setup.cookieSet = [](const CookieRecord& cookie) { StoreCookie(cookie); };
            setup.cookieRemoved = [](const CookieRecord& cookie) {
                RemoveCookie(cookie.domain, cookie.path, cookie.name);
            };
            module.Prepare(setup);
        },
        error);
}

void CopyJarToBrowser(WebModule& module) {
    module.ReplaceCookies(ReadCookieJar());
}

// The whole jar is passed, but AddCookies skips records the profile already holds unchanged.
void AddJarCookiesToBrowser(WebModule& module) {
    module.AddCookies(ReadCookieJar());
}

}  // namespace lanyue
