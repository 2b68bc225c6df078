#pragma once

#include <QDialog>
#include <QPixmap>

namespace lanyue {

// The about box: a picture and two lines, the forum name and the program's version.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(const QString& version, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString version_;
    QPixmap background_;
};

}  // namespace lanyue
