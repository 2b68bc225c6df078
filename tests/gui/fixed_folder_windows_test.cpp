/*
 * Opens the download windows that save into the Lanyue folder and follows them from opening to the
 * end, against a local server and a scripted host that records messages and opened files. A window
 * that finishes deletes itself, so the tests hold it in a QPointer and take its turning null as
 * the end. Speed is set through pauseMicros, progress on the server is read from served, and the
 * outcome from host.openedFiles, host.messages and the saved content. Controls are found by object
 * name, so renaming one on a form breaks these tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "centre_world.h"
#include "completion_window.h"
#include "core/centre/software_entries.h"
#include "core/config/endpoints.h"
#include "core/text/gbk.h"
#include "gui/centre/software_download_windows.h"

namespace lanyue {
namespace {

using test::FileBody;

class FixedFolderWindowsTest : public test::CentreWorld {};

TEST_F(FixedFolderWindowsTest, AnInstallerClosedMidDownloadIsStillRunOnceWhole) {
    std::filesystem::create_directories(Lanyue());
    // The stream is a temporary, so the file is closed and complete before the window is made. Its
    // text serves later to tell the old file from the new one.
    std::ofstream(Lanyue() / "installer2.exe") << "an older installer";
    pauseMicros = 20000;
    QPointer<FixedFolderDownloadWindow> window =
        NewInstallerDownloadWindow(host, state.engines, 2, dir.Path());
    Present(window);

    // Both conditions together mean mid-download: the window shows a percentage, and the server
    // has sent some but, slowed down, not yet everything.
    ASSERT_TRUE(WaitFor([&] { return !Text(window, "透明标签1").isEmpty() && served > 40000; }));
    ASSERT_TRUE(WaitFor([&] { return !Pings().empty(); }));
    EXPECT_EQ(Pings(), std::vector<std::string>{"502&1&43"});
    // The older file stays until the new one is whole.
    EXPECT_EQ(Content(SavedAt("installer2.exe")), "an older installer");
    // Closing just hides the window: the object lives on and carries the task, so the pointer must
    // not be null yet.
    window->close();
    ASSERT_FALSE(window.isNull()) << "closing must not end the task";
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(host.openedFiles.isEmpty());

    // Lifts the slowdown so that the hidden window can finish; it then runs the installer and
    // deletes itself.
    pauseMicros = 0;
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    // The whole list is compared, so a second run of the same installer would fail here.
    EXPECT_EQ(host.openedFiles, QStringList{SavedAt("installer2.exe")});
    EXPECT_EQ(Content(SavedAt("installer2.exe")), FileBody("installer2.exe"));
}

TEST_F(FixedFolderWindowsTest, EachInstallerRunsItsFileAndOnlyTheFirstTwoAreCounted) {
    // Starts from another style, so that finding Fusion after the first window opens proves a
    // change was made.
    QApplication::setStyle(QStyleFactory::create("Windows"));
    pauseMicros = 5000;  // slow enough for the percentage to show before the end
    for (int item = 1; item <= 4; ++item) {
        SCOPED_TRACE(item);
        const std::string name = "installer" + std::to_string(item) + ".exe";
        QPointer<FixedFolderDownloadWindow> window =
            NewInstallerDownloadWindow(host, state.engines, item, dir.Path());
        EXPECT_EQ(window->width(), 371);
        Present(window);
        if (item == 1) {
            // Looked at for the first item alone, as the style belongs to the application and
            // stays for the later windows.
            EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
        }
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        // The list grows over the loop, one entry per installer, so its size must equal the item
        // number after each round.
        ASSERT_EQ(host.openedFiles.size(), item);
        EXPECT_EQ(host.openedFiles.back(), SavedAt(name));
        EXPECT_EQ(Content(SavedAt(name)), FileBody(name));
    }
    // Waits for the two expected pings, then compares the full list: a ping from item 3 or 4 that
    // had arrived by then would fail it. Sorted first, since the order of arrival is not fixed.
    ASSERT_TRUE(WaitFor([&] { return Pings().size() >= 2; }));
    std::vector<std::string> pings = Pings();
    std::sort(pings.begin(), pings.end());
    EXPECT_EQ(pings, (std::vector<std::string>{"501&1&43", "502&1&43"}));
}

// A window without a status line shows a failure on its bar and in a message box with the
// engine's reason; the installer is never run.
TEST_F(FixedFolderWindowsTest, AnInstallerTheServerDoesNotHaveSaysSoAndIsNeverRun) {
    // The endpoints are changed before the window is made, so that it picks up an address for
    // which the server has no file.
    Endpoints e = ActiveEndpoints();
    e.installer3Url = FileUrl("missing.exe");
    SetActiveEndpoints(e);
    QPointer<FixedFolderDownloadWindow> window =
        NewInstallerDownloadWindow(host, state.engines, 3, dir.Path());
    Present(window);
    ASSERT_TRUE(WaitFor([&] { return !host.messages.empty(); }));
    ASSERT_EQ(host.messages.size(), 1u);
    ASSERT_TRUE(host.messages[0].text.startsWith("下载失败："));
    // What follows the prefix is the engine's reason. It must not be empty, and the bar's tooltip
    // must give the same words.
    const QString reason = host.messages[0].text.mid(QStringLiteral("下载失败：").size());
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(host.messages[0].title, "提示");
    EXPECT_EQ(window->findChild<QWidget*>("进度条1")->toolTip(), reason);
    EXPECT_TRUE(host.openedFiles.isEmpty());
    EXPECT_FALSE(QFile::exists(SavedAt("installer3.exe")));
    // After a failure the window stays until the user closes it; with no task left to carry,
    // closing also ends it.
    EXPECT_TRUE(window->isVisible());
    window->close();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
}

// A window with a status line says "状态：下载失败" there, the reason in its tooltip, and stops
// blinking; pause and resume are off. No message box.
TEST_F(FixedFolderWindowsTest, ASharedDownloadThatFailsSaysSoOnItsStatusLine) {
    SoftwareHandOff handOff;
    handOff.fileName = Gbk("坏共享.zip");
    handOff.address = server.Url("/share/gone");  // no address behind it
    QPointer<FixedFolderDownloadWindow> window =
        NewSoftwareDownloadWindow(host, state.engines, SoftwareEntryKind::ShareLink, handOff, dir.Path());
    Present(window);
    // Calls the start directly instead of waiting for the delay timer.
    window->DelayedStartTick();
    auto* status = window->findChild<QLabel*>("标签5");
    ASSERT_TRUE(WaitFor([&] { return status->text() == "状态：下载失败"; }));
    EXPECT_FALSE(status->toolTip().isEmpty());
    // Time for several blinks if the blinking were still on; the label must be visible after it,
    // and both timers below must be stopped.
    WaitFor([] { return false; }, 250);
    EXPECT_TRUE(status->isVisible()) << "the failure does not blink";
    EXPECT_FALSE(window->findChild<QTimer*>("时钟3")->isActive());
    EXPECT_FALSE(window->findChild<QTimer*>("时钟4")->isActive());
    EXPECT_FALSE(window->findChild<QPushButton*>("按钮2")->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>("按钮3")->isEnabled());
    EXPECT_TRUE(host.messages.empty());
    // No completion window may be opened for a failed download.
    EXPECT_TRUE(host.modals.empty()) << "nothing is offered";
}

// Before its task exists (时钟7 has not fired yet) pause and resume do nothing.
TEST_F(FixedFolderWindowsTest, PauseAndResumeBeforeTheStartDoNothing) {
    SoftwareHandOff handOff;
    handOff.fileName = Gbk("共享软件.zip");
    handOff.address = SharePageAddress(ActiveEndpoints(), "204", "9");
    QPointer<FixedFolderDownloadWindow> window =
        NewSoftwareDownloadWindow(host, state.engines, SoftwareEntryKind::ShareLink, handOff, dir.Path());
    Present(window);
    auto* status = window->findChild<QLabel*>("标签5");
    auto* pause = window->findChild<QPushButton*>("按钮2");
    auto* resume = window->findChild<QPushButton*>("按钮3");
    // Kept to show that neither click changes the status text before the start.
    const QString before = status->text();
    pause->click();
    EXPECT_EQ(status->text(), before);
    EXPECT_TRUE(pause->isEnabled());
    EXPECT_FALSE(resume->isEnabled());
    resume->setEnabled(true);  // as if it were on: it still waits for a task
    resume->click();
    // Nothing served means the click on resume did not begin the download by itself.
    EXPECT_EQ(served, 0u);
    EXPECT_EQ(status->text(), before);

    // The start goes on as usual.
    pauseMicros = 20000;
    window->DelayedStartTick();
    ASSERT_TRUE(WaitFor([&] { return served > 0; }));
    // The status is set once the file is being fetched, and from here the same pause button does
    // work: it changes the text at once and swaps which of the two buttons is enabled.
    EXPECT_EQ(status->text(), "状态：下载中");
    pause->click();
    EXPECT_EQ(status->text(), "状态：已暂停");
    EXPECT_FALSE(pause->isEnabled());
    EXPECT_TRUE(resume->isEnabled());
}

// A download folder that cannot be made is named, and nothing is fetched.
TEST_F(FixedFolderWindowsTest, ADownloadFolderThatCannotBeMadeIsNamed) {
    // A plain file already has the folder's name, so creating the folder must fail.
    std::ofstream(dir.Path() / "Lanyue") << "a file where the folder would go";
    QPointer<FixedFolderDownloadWindow> window =
        NewInstallerDownloadWindow(host, state.engines, 4, dir.Path());
    Present(window);
    // Checked without waiting: the message has to come while the window is being presented.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "无法创建下载文件夹：" + QString::fromStdString((dir.Path() / "Lanyue").string()));
    EXPECT_EQ(host.messages[0].title, "提示");
    // Gives a download that was wrongly started time to reach the server before served is checked.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(served, 0u);
    // Nothing was started that could end and take the window with it, so the test deletes it.
    delete window;
}

TEST_F(FixedFolderWindowsTest, TheApkIsReadFromItsSharePageASecondAfterOpeningAndOpenedWhenComplete) {
    QPointer<FixedFolderDownloadWindow> window = NewApkDownloadWindow(host, state.engines, dir.Path());
    Present(window);
    auto* delay = window->findChild<QTimer*>("时钟7");
    ASSERT_NE(delay, nullptr);
    // The timer is pending at its full second and the server has sent nothing, so opening alone
    // fetches nothing.
    EXPECT_TRUE(delay->isActive());
    EXPECT_EQ(delay->interval(), 1000);
    EXPECT_EQ(served, 0u);
    // only the progress row: no figures to place out of view
    EXPECT_EQ(window->findChild<QLabel*>("标签1"), nullptr);
    EXPECT_NE(window->findChild<QLabel*>("标签7"), nullptr) << "the hidden totals are kept";

    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(host.openedFiles, QStringList{SavedAt("browser.apk")});
    // The name and the content come from different places: the file is saved as browser.apk, but
    // its bytes are those of the shared file for 105.
    EXPECT_EQ(Content(SavedAt("browser.apk")), FileBody("share105.zip"));
}

TEST_F(FixedFolderWindowsTest, NamesFromThePageNeverLeaveTheDownloadFolder) {
    // Both kinds of slash separate folders, and the last part alone is kept: "..\\..\\evil.exe"
    // becomes evil.exe and "/etc/x" becomes x. For ".." and the empty name no usable file name
    // remains, so the window reports a failed load instead.
    const struct {
        std::string pageName;  // UTF-8 here; the page gives GB18030
        std::string savedAs;   // empty: nothing may be downloaded
    } cases[] = {
        {"..\\..\\evil.exe", "evil.exe"}, {"/etc/x", "x"}, {"C:\\Windows\\y.exe", "y.exe"},
        {"工具箱.exe", "工具箱.exe"},     {"..", ""},      {"", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageName);
        // Each case fetches a file of its own, direct1.exe, direct2.exe and so on, so the content
        // check cannot be met by an earlier case's download.
        const std::string file = "direct" + std::to_string(++n) + ".exe";
        SoftwareHandOff handOff;
        handOff.fileName = Gbk(c.pageName);
        handOff.address = FileUrl(file);
        // Messages pile up over the cases, so the count before opening is what the new message is
        // measured against.
        const size_t messages = host.messages.size();
        QPointer<FixedFolderDownloadWindow> window =
            NewSoftwareDownloadWindow(host, state.engines, SoftwareEntryKind::Page, handOff, dir.Path());
        Present(window);
        if (c.savedAs.empty()) {
            ASSERT_EQ(host.messages.size(), messages + 1);
            EXPECT_EQ(host.messages.back().text, FixedFolderDownloadWindow::kLoadFailedText);
            EXPECT_EQ(host.messages.back().title, "提示");
            EXPECT_TRUE(window->isVisible()) << "the window stays open and idle";
            // An idle window does not go by itself, and the next case needs a fresh one.
            delete window;
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(host.openedFiles.back(), SavedAt(c.savedAs));
        EXPECT_EQ(Content(SavedAt(c.savedAs)), FileBody(file));
    }
    // the download folder holds the Lanyue folder and nothing else
    std::vector<std::string> top;
    // Lists the top level after all cases; a name that slipped past the Lanyue folder into this
    // one would appear beside it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"Lanyue"});
}

// The shared-software window: a download that ends while "确定要中止下载吗" is open keeps the
// window until the answer; Yes stops nothing and says so, and the completion window follows.
// Until the window goes, the finished download shows 100 % and its size.
TEST_F(FixedFolderWindowsTest, ADownloadEndingUnderTheStopQuestionCompletesAfterTheAnswer) {
    pauseMicros = 20000;
    SoftwareHandOff handOff;
    // The leading backslash is dropped on saving: the file is looked for as 共享软件.zip below.
    handOff.fileName = Gbk("\\共享软件.zip");
    handOff.address = SharePageAddress(ActiveEndpoints(), "203", "9");
    QPointer<FixedFolderDownloadWindow> window =
        NewSoftwareDownloadWindow(host, state.engines, SoftwareEntryKind::ShareLink, handOff, dir.Path());
    QPointer<QDialog> offered;
    // Shows the completion window and returns at once, so the test can go on while it is open;
    // offered being set marks that it came.
    test::OnCompletionWindow(host, [&](QDialog* done) {
        offered = done;
        done->show();
    });
    Present(window);
    // Part of the file has been sent, so there is still a running download to ask about when the
    // stop button is clicked.
    ASSERT_TRUE(WaitFor([&] { return served > 60000; }));

    bool windowStayed = false;
    bool completionWaited = false;
    QString percentage;
    QString downloaded;
    host.messageAnswers = {Answer::Yes};
    host.onMessage = [&](const test::ScriptedHost::Message& message) {
        if (message.text != "确定要中止下载吗") return;
        host.onMessage = nullptr;
        pauseMicros = 0;
        // The whole file is in place and the completion test has passed: neither of its timers runs.
        WaitFor([&] {
            // The null check comes first because the window's timers can be searched for only
            // while it exists.
            return window.isNull() || (QFile::exists(SavedAt("共享软件.zip")) &&
                                       !window->findChild<QTimer*>("时钟5")->isActive() &&
                                       !window->findChild<QTimer*>("时钟6")->isActive());
        });
        // A little longer, so that a window wrongly closing or offering completion under the open
        // question has the chance to do so.
        WaitFor([] { return false; }, 100);
        // Recorded here and checked after the click, because the window is free to go once the
        // question is answered.
        windowStayed = !window.isNull() && window->isVisible();
        completionWaited = offered.isNull();
        if (!window.isNull()) {
            percentage = Text(window, "透明标签1");
            downloaded = Text(window, "标签2");
        }
    };
    // The handler above runs within this click, and by the next line both the question and the
    // notice after it have been given.
    window->findChild<QPushButton*>("按钮4")->click();
    EXPECT_TRUE(windowStayed);
    EXPECT_TRUE(completionWaited);
    EXPECT_EQ(percentage, "100% ");
    EXPECT_EQ(downloaded, "已下载 1 MB");
    // Two messages in all: the question, then the notice that the download had already finished
    // and there was nothing to stop.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, "下载已完成，无需中止");
    ASSERT_TRUE(WaitFor([&] { return !offered.isNull(); }));
    EXPECT_TRUE(WaitFor([&] { return window.isNull(); }));
    // Answering Yes must not have removed or cut short the finished file.
    EXPECT_EQ(Content(SavedAt("共享软件.zip")), FileBody(ShareFile("203")));
}

}  // namespace
}  // namespace lanyue
