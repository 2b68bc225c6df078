#pragma once

#include <QString>

#include "core/flash/flash_package.h"
#include "core/flash/flash_run.h"
#include "core/flash/phones.h"

namespace lanyue {

// The words of the 刷机 window that are built from values.

// "tcp:127.0.0.1:5554　fastboot　aries"; a phone that did not answer shows its state instead.
[[nodiscard]] QString PhoneText(const Phone& phone);

// The package's check in words: what it is and for which phone, or why it is refused.
[[nodiscard]] QString PackageVerdictText(const PreparedPackage& package);

// "第 3/7 步：刷入 system（images/system.img）"
[[nodiscard]] QString StepText(const StepProgress& progress);

// "已发送 12.0 MB / 300 MB　用时 12 秒"; a step that sends nothing shows the time alone.
[[nodiscard]] QString StepFiguresText(const StepProgress& progress, double elapsedSeconds);

// The question asked when the window is closed while a step runs.
[[nodiscard]] QString CloseWhileRunningText(const StepProgress& progress);

}  // namespace lanyue
