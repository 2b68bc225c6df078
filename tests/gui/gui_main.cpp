#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "gui/host/worker_pool.h"

namespace {

// Each test starts with no settings, so what one window remembered never steers another test.
class FreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { QSettings("lanyue", "lanyue").clear(); }
};

}  // namespace

// Window tests run offscreen on one QApplication.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the browser module's engine
    // The suite runs as root in CI, and its browser windows show the local fixture pages only:
    // allowed here (and in the browser processes started from here), refused in the one test
    // that takes it away again.
    qputenv("LANYUE_ALLOW_ROOT_BROWSER", "1");
    QApplication app(argc, argv);
    lanyue::WorkerPool workers;
    // The program's settings live in a scratch folder, never in the user's configuration.
    QTemporaryDir settings;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    const int code = RUN_ALL_TESTS();
    lanyue::DrainBeforeExit(workers, code);
    return code;
}
