#include "gui/host/application_setup.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

#include "gui/host/qt_translation.h"

namespace lanyue {

std::unique_ptr<QTranslator> SetUpApplication() {
    QApplication::setApplicationName("lanyue");
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(12);
    QApplication::setFont(font);
    // Qt's own dialogs (the file dialog's dates and sizes) speak the program's language whatever
    // the desktop's locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    std::unique_ptr<QTranslator> qtChinese = LoadQtChineseTranslation();
    if (qtChinese) QApplication::installTranslator(qtChinese.get());
    return qtChinese;
}

}  // namespace lanyue
