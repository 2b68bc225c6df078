#pragma once

#include <QPixmap>

#include "core/rom/phone_model.h"

namespace lanyue {

// The pictures of the model windows, drawn once at first use.
[[nodiscard]] const QPixmap& PackagePicture(FlashKind kind);  // normal face, 136 x 40
[[nodiscard]] const QPixmap& PackageHotPicture();             // shared by all sixteen buttons
[[nodiscard]] const QPixmap& PackagePressedPicture();
[[nodiscard]] const QPixmap& BusyPicture();  // 20 x 20

}  // namespace lanyue
