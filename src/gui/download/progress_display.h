#pragma once

class QWidget;

namespace lanyue {

class DownloadSession;

// Binds the display slots of a download window to its session, by the form names every
// download window shares: 透明标签1 (percentage), 进度条1, 图片框1 (marker), 标签1 to 标签4 and
// 标签6 (size, downloaded, remaining, speed, remaining time), 标签7 and 标签8 (hidden texts).
// A slot the window does not have is left out.
void BindProgressDisplay(DownloadSession& session, QWidget* window);

}  // namespace lanyue
