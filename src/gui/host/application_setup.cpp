#include "gui/host/application_setup.h"

#include <QApplication>
#include <QFont>

#include "gui/host/qt_translation.h"

namespace lanyue {

std::unique_ptr<QTranslator> SetUpApplication() {
    QApplication::setApplicationName("lanyue");
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(12);
    QApplication::setFont(font);
    std::unique_ptr<QTranslator> qtChinese = LoadQtChineseTranslation();
    if (qtChinese) QApplication::installTranslator(qtChinese.get());
    return qtChinese;
}

}  // namespace lanyue
