#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lanyue {

class WebModule;

// The browser module is looked for next to the program (the build tree) and in
// ../lib/lanyue beside the program's folder (an installed program).
[[nodiscard]] QStringList WebModuleCandidates();

// Why a browser window may not open in a process run by root (`root`), or empty when it
// may. Chromium cannot start its sandbox as root, and the forum's pages come over plain
// HTTP: without the sandbox a page that takes over the renderer holds the whole machine.
// So as root only when LANYUE_ALLOW_ROOT_BROWSER (`allowRoot`) is "1".
[[nodiscard]] QString BrowserRefusal(bool root, const QByteArray& allowRoot);
// The same for this process and its environment.
[[nodiscard]] QString BrowserRefusal();

// Loads the browser module on first use and sets up its profile: its files under the
// program's data folder, its cookies followed by the cookie jar. Null when the module or
// one of its libraries cannot be loaded, or when BrowserRefusal() refuses; `error` then
// says why. Running as root where allowed, the engine's sandbox is switched off first.
[[nodiscard]] WebModule* LoadWebModule(QString* error);

// Makes the module's cookies those of the jar (a browser window opens).
void CopyJarToBrowser(WebModule& module);
// Brings cookies that the program's own requests added to the jar into the browser.
void AddJarCookiesToBrowser(WebModule& module);

}  // namespace lanyue
