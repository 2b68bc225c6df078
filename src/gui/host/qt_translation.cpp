#include "gui/host/qt_translation.h"

#include <QLibraryInfo>
#include <QLocale>

namespace lanyue {

std::unique_ptr<QTranslator> LoadQtChineseTranslation() {
    auto translator = std::make_unique<QTranslator>();
    // "qt" is the catalogue that pulls in qtbase and the other modules' texts
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), "qt", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return nullptr;
    }
    return translator;
}

}  // namespace lanyue
