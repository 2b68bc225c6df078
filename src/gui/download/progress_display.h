#pragma once

class QWidget;

namespace lanyue {

class DownloadSession;
struct SessionDesign;

// The display slots of a download window, by the form names every download window shares.
struct ProgressSlots {
    bool marker = false;  // 图片框1, the marker above the bar
    bool texts = true;  // 标签1 to 标签4 and 标签6: size, downloaded, remaining, speed, remaining time
    bool hiddenTexts = false;  // 标签7 and 标签8, the two hidden texts

    // Every slot the session's design writes to.
    [[nodiscard]] static ProgressSlots All(const SessionDesign& design);
};

// Binds 透明标签1 (percentage), 进度条1 and the stated slots of `window` to its session. A stated
// control the window lacks is a fault of the window's form: the program ends at once, naming it.
void BindProgressDisplay(DownloadSession& session, QWidget* window, ProgressSlots wanted);

}  // namespace lanyue
