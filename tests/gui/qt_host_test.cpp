#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include "gui/host/qt_host.h"
#include "gui/host/slide_notice.h"
#include "support/temp_dir.h"
#include "wait_for.h"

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

// The new program is started as a file, never as a shell command line; the old program and the
// batch file go only once it has started.
TEST(QtHost, ReplaceProgramStartsTheFileThenRemovesExactlyTheOldOne) {
    TempDir dir;
    const auto file = [&dir](const char* name, const QByteArray& text, bool executable) {
        const QString path = QString::fromStdString(dir.File(name));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(text);
        out.close();
        if (executable) QFile::setPermissions(path, out.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    const QString newProgram = file("新 版本 $(touch injected).exe", "#!/bin/sh\ntouch \"$0.ran\"\n", true);
    const QString old = file("lanyue", "old", true);
    const QString neighbour = file("lanyue 2", "another program", true);
    const QString batch = file("DEL.bat", "@echo off", false);
    const QString unstartable = file("broken.exe", "not a program", false);

    QtHost host;
    EXPECT_FALSE(host.ReplaceProgram(unstartable, old, batch));
    EXPECT_TRUE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(batch));

    ASSERT_TRUE(host.ReplaceProgram(newProgram, old, batch));
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(newProgram + ".ran"); }));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(QFile::exists(batch));
    EXPECT_TRUE(QFile::exists(neighbour));
    EXPECT_TRUE(QFile::exists(newProgram));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("injected"))));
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

}  // namespace
}  // namespace lanyue::test
