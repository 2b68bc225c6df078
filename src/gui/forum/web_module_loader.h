#pragma once

#include <QString>
#include <QStringList>

namespace lanyue {

class WebModule;

// The browser module is looked for next to the program (the build tree) and in
// ../lib/lanyue beside the program's folder (an installed program).
[[nodiscard]] QStringList WebModuleCandidates();
// Looks for the module at `path` only (tests name the module they built).
void SetWebModulePath(const QString& path);

// Loads the browser module on first use and sets up its profile: its files under the
// program's data folder, its cookies followed by the cookie jar. Null when the module or
// one of its libraries cannot be loaded; `error` then says why. Running as root, the
// engine's sandbox is switched off first (Chromium refuses to start a sandbox as root).
[[nodiscard]] WebModule* LoadWebModule(QString* error);

// Makes the module's cookies those of the jar (a browser window opens).
void CopyJarToBrowser(WebModule& module);
// Brings cookies that the program's own requests added to the jar into the browser.
void AddJarCookiesToBrowser(WebModule& module);

}  // namespace lanyue
