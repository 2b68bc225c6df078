#pragma once

#include <QTranslator>
#include <memory>

namespace lanyue {

// What lanyue and lanyue-browser set on their QApplication alike: the program's name, its font,
// Qt's own texts in Chinese (installed; the translator is returned to be kept alive), and that
// closing the last window does not end the program (each decides its end itself).
[[nodiscard]] std::unique_ptr<QTranslator> SetUpApplication();

}  // namespace lanyue
