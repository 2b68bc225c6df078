/*
 * Lists the paths where a module may lie and resolves an entry point in one of them; LoadModule
 * tries the paths in order.
 */
#include "gui/host/module_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <memory>
#include <vector>

namespace lanyue {

QStringList ModuleCandidates(const QString& fileName) {
    const QString chosen = qEnvironmentVariable("LANYUE_MODULE_DIR");
    if (!chosen.isEmpty()) return {QDir(chosen).filePath(fileName)};
    const QDir here(QCoreApplication::applicationDirPath());
    // From /opt/app/bin, x.so gives /opt/app/bin/x.so, then /opt/app/lib/lanyue/x.so; neither is
    // checked for existence here.
    return {here.filePath(fileName), QDir::cleanPath(here.filePath("../lib/lanyue/" + fileName))};
}

QFunctionPointer ResolveModuleEntry(const QString& path, const char* entryName, QString* error) {
    // Held here so the libraries stay reachable until the end.
    static std::vector<std::unique_ptr<QLibrary>> libraries;
    auto library = std::make_unique<QLibrary>(path);
    const QFunctionPointer entry = library->resolve(entryName);
    // `error` must point to a string, and is written only on failure.
    if (entry == nullptr) {
        *error = library->errorString();
        return nullptr;
    }
    libraries.push_back(std::move(library));
    return entry;
}

}  // namespace lanyue
