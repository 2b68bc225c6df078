#pragma once

#include <span>
#include <vector>

#include "gui/download/download_window_design.h"
#include "gui/widgets/form.h"

class QWidget;

namespace lanyue {

class DownloadSession;

// Binds 透明标签1 (percentage), 进度条1 and what the session's design says the window shows
// (DownloadWindowDesign::Shows: the marker 图片框1, the figures 标签1 to 标签4 and 标签6, the hidden
// 标签7 and 标签8) to the session. A declared control the window lacks is a fault of the window's
// form: the program ends at once, naming it.
void BindProgressDisplay(DownloadSession& session, QWidget* window);

// The rows of a download form's `table` that `shows` declares: the marker (图片框1), figure
// (标签1 to 标签4, 标签6), hidden-text (标签7, 标签8) and control rows (标签5, 按钮2 to 按钮4) of what
// it does not declare are left out; every other row stays.
[[nodiscard]] std::vector<FormRow> DeclaredRows(std::span<const FormRow> table,
                                                const DownloadWindowDesign::Shows& shows);

}  // namespace lanyue
