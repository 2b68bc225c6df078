#pragma once

class QDir;

namespace lanyue {

class Host;
struct AppState;

// The forum pictures: main_forum.png (the main window with the credit strip of a member
// signed in) and forum_browser.png (the forum browser on the member's credit page).
// The cookie jar must be a scratch one: the run signs in to the fixture forum.
bool ShootForum(Host& host, AppState& state, const QDir& out);

}  // namespace lanyue
