#pragma once

#include <QString>
#include <string>

#include "core/text/gbk.h"

namespace lanyue {

// The one crossing between GB18030 page text and Qt.
[[nodiscard]] inline QString ToQString(const std::string& gb) {
    return QString::fromStdString(Gb18030ToUtf8(gb));
}
[[nodiscard]] inline std::string FromQString(const QString& text) {
    return Utf8ToGb18030(text.toStdString());
}
// Widths that the windows compute from text length count GB18030 bytes.
[[nodiscard]] inline int GbByteLength(const QString& text) {
    return static_cast<int>(FromQString(text).size());
}

}  // namespace lanyue
