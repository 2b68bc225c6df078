#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include "gui/host/qt_host.h"
#include "gui/host/slide_notice.h"
#include "support/temp_dir.h"

namespace lanyue::test {
namespace {

// Starts a copy of `sleep` under the file name `name`.
class NamedSleeper {
public:
    NamedSleeper(const TempDir& dir, const QString& name) {
        QString path = QString::fromStdString(dir.File(name.toStdString()));
        QFile::copy("/bin/sleep", path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        process_.start(path, {"30"});
        process_.waitForStarted();
    }
    ~NamedSleeper() {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

TEST(QtHost, ProcessNamesAreExactFileNamesFromAnyFolder) {
    QtHost host;
    EXPECT_EQ(host.OwnFileName(), "lanyue_gui_tests");
    EXPECT_TRUE(host.ProcessNames().contains(host.OwnFileName()));

    // a name no other process on this machine carries
    const QString name = QString("lanyue-probe-%1").arg(QCoreApplication::applicationPid());
    TempDir first;
    TempDir second;
    NamedSleeper one(first, name);
    NamedSleeper otherCase(first, name.toUpper());
    NamedSleeper longer(first, name + "-old");
    EXPECT_EQ(host.ProcessNames().count(name), 1);
    EXPECT_TRUE(host.ProcessNames().contains(name.toUpper()));
    NamedSleeper sameNameElsewhere(second, name);
    EXPECT_EQ(host.ProcessNames().count(name), 2);
}

TEST(SlideNotice, WidthFollowsTheGbByteLength) {
    EXPECT_EQ(SlideNoticeSize("12345678901234567890"), QSize(218, 52));
    EXPECT_EQ(SlideNoticeSize("下载文本已复制到剪切"), QSize(218, 52));
    EXPECT_EQ(SlideNoticeSize("下载文本已复制到剪切板"), QSize(234, 52));
    EXPECT_EQ(SlideNoticeSize("软件已是最新版本"), QSize(184, 52));
    EXPECT_EQ(SlideNoticeSize(""), QSize(50, 52));
}

QWidget* NoticeWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "SlideNotice") return w;
    return nullptr;
}

TEST(SlideNotice, RealWindowAnimatesAndGoes) {
    QtHost host;
    for (SlideClose closing : {SlideClose::Fade, SlideClose::Shrink}) {
        QSize seen;
        bool shown = false;
        QTimer::singleShot(250, [&] {
            if (QWidget* w = NoticeWindow()) {
                seen = w->size();
                shown = w->isVisible();
            }
        });
        host.SlideNotice("下载文本已复制到剪切", 500, closing, {255, 16711680});
        EXPECT_EQ(seen, QSize(218, 52));
        EXPECT_TRUE(shown);
        QApplication::processEvents();
        EXPECT_EQ(NoticeWindow(), nullptr);
    }
}

// A message box without a title of its own carries the default caption and opens over the
// middle of the window that asked, wherever that window stands.
TEST(QtHost, MessageBoxesTakeTheDefaultCaptionAndCentreOnTheirWindow) {
    QtHost host;
    QWidget window;
    window.setGeometry(700, 400, 500, 300);
    window.show();
    QString title;
    QPoint centre;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            centre = box->frameGeometry().center();
            box->accept();
        }
    });
    host.MessageBox(&window, "请选择保存位置!", 0, QString());
    EXPECT_EQ(title, "信息：");
    const QPoint expected = window.frameGeometry().center();
    EXPECT_LE((centre - expected).manhattanLength(), 4) << centre.x() << "," << centre.y();
}

}  // namespace
}  // namespace lanyue::test
