#pragma once

#include <QPixmap>

namespace lanyue {

// The pictures of the download windows, drawn once at first use.
[[nodiscard]] const QPixmap& ProgressMarkerPicture();  // rides over the bar, 16 x 16
[[nodiscard]] const QPixmap& TrayButtonPicture();      // 40 x 30
[[nodiscard]] const QPixmap& StopButtonPicture();      // 40 x 30

}  // namespace lanyue
