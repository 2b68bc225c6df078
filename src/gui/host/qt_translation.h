#pragma once

#include <QTranslator>
#include <memory>

namespace lanyue {

// Qt's own texts (the save dialog, its overwrite question, standard buttons) in Chinese, from
// the translations the system installs with Qt; empty when they are not installed.
[[nodiscard]] std::unique_ptr<QTranslator> LoadQtChineseTranslation();

}  // namespace lanyue
