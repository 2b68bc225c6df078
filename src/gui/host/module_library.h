#pragma once

#include <QFileInfo>
#include <QFunctionPointer>
#include <QHash>
#include <QString>
#include <QStringList>

namespace lanyue {

// Where a module library or the browser program is looked for: only in the folder that
// LANYUE_MODULE_DIR names when it is set (a build tree elsewhere), else beside the program, then
// in ../lib/lanyue (an installed program).
[[nodiscard]] QStringList ModuleCandidates(const QString& fileName);

// Loads the library at `path` and resolves its entry point; the library stays loaded until the
// program ends, since what it made lives that long. Null, with the loader's reason in `error`,
// when it cannot.
[[nodiscard]] QFunctionPointer ResolveModuleEntry(const QString& path, const char* entryName, QString* error);

// Loads the first of `candidates` that loads and hands back what its entry point `entryName`
// makes for `interfaceVersion`; a library is loaded once, and `prepare` sees each module once,
// just after it loads. Null when none loads, and `error` (when given) then holds each
// candidate's reason on a line of its own.
template <class Module, class Prepare>
[[nodiscard]] Module* LoadModule(const QStringList& candidates, const char* entryName, int interfaceVersion,
                                 Prepare prepare, QString* error) {
    static QHash<QString, Module*> loaded;  // by path
    QString reasons;
    for (const QString& path : candidates) {
        if (Module* module = loaded.value(path)) return module;
        QString reason;
        if (!QFileInfo::exists(path)) {
            reason = path + QStringLiteral("：文件不存在");
        } else if (auto entry =
                       reinterpret_cast<Module* (*)(int)>(ResolveModuleEntry(path, entryName, &reason))) {
            if (Module* module = entry(interfaceVersion)) {
                prepare(*module);
                loaded.insert(path, module);
                return module;
            }
            reason = path + QStringLiteral("：版本与本程序不符");
        }
        reasons += (reasons.isEmpty() ? QString() : QStringLiteral("\n")) + reason;
    }
    if (error) *error = reasons;
    return nullptr;
}

}  // namespace lanyue
