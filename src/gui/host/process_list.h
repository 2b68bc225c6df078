#pragma once

#include <QStringList>

namespace lanyue {

// Executable file names (no folder) of this user's running processes, from /proc: the target
// of each process's exe link, or its comm name where the link cannot be read. Other users'
// processes, kernel threads and zombies are left out: on a shared machine another person's
// copy of the program is not a second instance of this one.
[[nodiscard]] QStringList RunningProcessNames();

}  // namespace lanyue
