#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace lanyue {

inline constexpr int kSkinCount = 33;
inline constexpr int kStartSkin = 7;  // 7_炫绿

// The items of the skin chooser 组合框1: 0 is the prompt "更换皮肤", 1 to 33 the skins.
[[nodiscard]] const QStringList& SkinItems();

// The style sheet of skin 1 to 33; any other number has no skin data (empty sheet).
[[nodiscard]] QString SkinStyleSheet(int number);

// Restyles every window of the program with skin `number`; it lasts until the next choice.
void ApplySkin(int number);

// `colour` as a text colour on the windows of the skin applied last: itself on a light skin;
// on a dark one the same hue, light enough to read (the dark signature shades would vanish).
[[nodiscard]] QColor ReadableOnSkin(const QColor& colour);

}  // namespace lanyue
