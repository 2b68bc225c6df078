#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

namespace lanyue {

// Where a module library of the program is looked for: only `chosenPath` when one was chosen
// (tests), else beside the program, then in ../lib/lanyue (an installed program).
[[nodiscard]] QStringList ModuleCandidates(const QString& fileName, const QString& chosenPath);

// Loads the library at `path` and resolves its entry point; the library stays loaded until the
// program ends, since what it made lives that long. Null, with the loader's reason in `error`,
// when it cannot.
[[nodiscard]] QFunctionPointer ResolveModuleEntry(const QString& path, const char* entryName, QString* error);

}  // namespace lanyue
