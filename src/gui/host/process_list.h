#pragma once

#include <QStringList>

namespace lanyue {

// Executable file names (no folder) of the running processes, from /proc: the target of
// each process's exe link, or its comm name where the link cannot be read (another user's
// process). Kernel threads and zombies are left out.
[[nodiscard]] QStringList RunningProcessNames();

}  // namespace lanyue
