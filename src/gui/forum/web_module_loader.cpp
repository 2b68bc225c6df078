#include "gui/forum/web_module_loader.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QStandardPaths>
#include <memory>
#include <vector>

#include "core/text/cookie_jar.h"
#include "gui/forum/web_module.h"

namespace lanyue {
namespace {

const QString kModuleFile = QStringLiteral("lanyue_web.so");

QString& ChosenPath() {
    static QString path;
    return path;
}

QString StorageFolder() {
    const std::string jar = CookieJarPath();
    if (!jar.empty()) return QFileInfo(QString::fromStdString(jar)).path() + "/web";
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/lanyue/web";
}

WebModule* Load(const QString& path, QString* error) {
    if (!QFileInfo::exists(path)) {
        *error = path + QStringLiteral("：文件不存在");
        return nullptr;
    }
    // Read by the engine when it starts, which is after this point.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Never unloaded: its code runs until the program ends. Held here so it stays reachable.
    static std::vector<std::unique_ptr<QLibrary>> libraries;
    auto library = std::make_unique<QLibrary>(path);
    auto entry = reinterpret_cast<WebModuleEntry>(library->resolve(kWebModuleEntry));
    if (entry == nullptr) {
        *error = library->errorString();
        return nullptr;
    }
    libraries.push_back(std::move(library));
    WebModule* module = entry(kWebModuleInterface);
    if (module == nullptr) *error = path + QStringLiteral("：版本与本程序不符");
    return module;
}

}  // namespace

QStringList WebModuleCandidates() {
    if (!ChosenPath().isEmpty()) return {ChosenPath()};
    const QDir here(QCoreApplication::applicationDirPath());
    return {here.filePath(kModuleFile), QDir::cleanPath(here.filePath("../lib/lanyue/" + kModuleFile))};
}

void SetWebModulePath(const QString& path) {
    ChosenPath() = path;
}

WebModule* LoadWebModule(QString* error) {
    static QHash<QString, WebModule*> loaded;  // by path: a library is loaded once
    QString reasons;
    for (const QString& path : WebModuleCandidates()) {
        if (WebModule* module = loaded.value(path)) return module;
        QString reason;
        if (WebModule* module = Load(path, &reason)) {
            WebProfileSetup setup;
            setup.storageFolder = StorageFolder();
            QDir().mkpath(setup.storageFolder);
            setup.cookieSet = [](const CookieRecord& cookie) { StoreCookie(cookie); };
            setup.cookieRemoved = [](const CookieRecord& cookie) {
                RemoveCookie(cookie.domain, cookie.path, cookie.name);
            };
            module->Prepare(setup);
            loaded.insert(path, module);
            return module;
        }
        reasons += (reasons.isEmpty() ? "" : "\n") + reason;
    }
    if (error) *error = reasons;
    return nullptr;
}

void CopyJarToBrowser(WebModule& module) {
    module.ReplaceCookies(ReadCookieJar());
}

void AddJarCookiesToBrowser(WebModule& module) {
    module.AddCookies(ReadCookieJar());
}

}  // namespace lanyue
