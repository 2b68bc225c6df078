// The two ways into the 刷机 window: 立即刷机 on a downloaded ROM package, and a package chosen
// from disk in the flash tools window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui/download/download_complete_window.h"
#include "gui/flash/open_flash_window.h"
#include "gui/host/app_state.h"
#include "gui/tools/flash_tools_window.h"
#include "scripted_host.h"
#include "support/flash_packages.h"
#include "support/temp_dir.h"
#include "wait_for.h"

namespace lanyue::test {
namespace {

// Swaps the opener behind 立即刷机 for a recorder, so a click leaves its path in `opened` and no flash
// window is built. A test writes a package into `dir`, passes it through Completed and then reads
// flashButton.
class FlashFromDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        DownloadCompleteWindow::SetFlashOpener([this](const QString& path) { opened.push_back(path); });
    }
    // The opener is static and the lambda holds `this`, so it is emptied here; otherwise a later
    // window could call into a fixture that is gone.
    void TearDown() override { DownloadCompleteWindow::SetFlashOpener({}); }

    // The window for `path` once its check (if any) has ended.
    std::unique_ptr<DownloadCompleteWindow> Completed(const std::string& path, const std::string& address) {
        auto window = std::make_unique<DownloadCompleteWindow>(host, QString::fromStdString(path),
                                                               QString::fromStdString(dir.Path().string()));
        window->show();
        window->CheckPackage(QString::fromStdString(address), [] {});
        // The end of the check is read off the label, as the callback above does nothing. A look
        // inside the file may still be running when this returns. EXPECT is used because ASSERT
        // cannot return from a function with a result.
        EXPECT_TRUE(WaitFor(
            [&] { return !window->findChild<QLabel*>("digestLabel")->text().startsWith("正在校验"); }));
        return window;
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = dir.File(name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TempDir dir;
    ScriptedHost host;
    std::vector<QString> opened;
};

TEST_F(FlashFromDownloadTest, APackageThatPassedItsCheckOffersToFlashIt) {
    const std::string package = WriteCardPackage(dir.Path().string(), "MI2S");
    const std::string name = std::filesystem::path(package).filename().string();
    auto window = Completed(package, "http://bigota.example/jb/" + name);
    EXPECT_EQ(window->findChild<QLabel*>("digestLabel")->text(), "MD5校验通过");
    ASSERT_TRUE(window->findChild<QPushButton*>("flashButton")->isVisible());
    EXPECT_EQ(window->findChild<QPushButton*>("flashButton")->text(), "立即刷机");
    window->findChild<QPushButton*>("flashButton")->click();
    // Comparing the whole list also catches a second call for the same click.
    EXPECT_EQ(opened, std::vector<QString>{QString::fromStdString(package)});
    EXPECT_FALSE(window->isVisible()) << "the download-complete window makes way for the 刷机 window";
}

TEST_F(FlashFromDownloadTest, OnlyPackagesThatMayBeFlashedOfferIt) {
    const std::string wrong = WriteCardPackage(dir.Path().string(), "MI2S", true, false);
    // These bytes are no archive, yet the table expects an offer: for this name the content does
    // not decide it.
    const std::string noMd5 = WriteFile("aries_images_JLB22.0_4.1_cn.tgz", "not checked here");
    const std::string tool = WriteFile("MiFlash20130603.zip", "a tool");
    // A recovery package saved under the name the download window offers (no "miui_").
    const std::string card = WriteCardPackage(dir.Path().string(), "MI2");
    // Drops the five characters of "miui_", so miui_MI2_x.zip becomes MI2_x.zip. Renaming leaves
    // the bytes, and so their MD5, as they were.
    const std::string offered = dir.File(std::filesystem::path(card).filename().string().substr(5));
    std::filesystem::rename(card, offered);
    WriteZip(dir.File("MiFlashTool.zip"), {{"MiFlash/setup.exe", "MZ"}});
    const struct {
        const char* what;
        std::string path;
        bool offered;
    } cases[] = {
        {"MD5 mismatch", wrong, false},
        {"no MD5 in the name", noMd5, true},
        {"not a ROM package", tool, false},
        {"a recovery package under the offered name", offered, true},
        {"a zip that holds no recovery package", dir.File("MiFlashTool.zip"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::filesystem::path(c.path).filename().string();
        auto window = Completed(c.path, "http://bigota.example/jb/" + name);
        EXPECT_EQ(window->findChild<QPushButton*>("flashButton")->isVisible(), c.offered);
        if (c.offered) {
            // A button can count as visible while lying outside its window's edge, so its place is
            // checked too. geometry() is relative to the parent, hence the rectangle starting at
            // 0,0.
            const QRect inside(QPoint(0, 0), window->size());
            EXPECT_TRUE(inside.contains(window->findChild<QPushButton*>("flashButton")->geometry()));
        }
    }
    // The same package was offered in the loop above; only the missing opener differs, so it alone
    // must hide the button.
    DownloadCompleteWindow::SetFlashOpener({});
    auto window = Completed(noMd5, "http://bigota.example/jb/aries_images_JLB22.0_4.1_cn.tgz");
    EXPECT_FALSE(window->findChild<QPushButton*>("flashButton")->isVisible()) << "nothing to open it with";
}

// A line package saved as the list page names it, a Windows program, is looked into off the UI
// thread; once its fastboot package is found, 立即刷机 appears.
TEST_F(FlashFromDownloadTest, AWindowsLinePackageOffersToFlashOnceLookedInto) {
    // Three layers are built: the fastboot package goes into a zip under MiFlash/, and that zip
    // into the program.
    const std::string line = WriteLinePackage(
        dir.Path().string(), "aries", MakerScripts("aries", {{"boot", "boot.img"}}), {{"boot.img", "B"}});
    WriteZip(dir.File("inner.zip"),
             {{"MiFlash/" + std::filesystem::path(line).filename().string(), ReadBytes(line)}});
    WriteWindowsProgram(dir.File("MI2_3.11.22_4.1.exe"), dir.File("inner.zip"), 4096);
    auto window =
        Completed(dir.File("MI2_3.11.22_4.1.exe"), "http://bigota.example/jb/miui_MI2_3.11.22_4.1.exe");
    // Waits again because Completed returns when the digest label settles, which may be before the
    // package inside is found.
    EXPECT_TRUE(WaitFor([&] { return window->findChild<QPushButton*>("flashButton")->isVisible(); }));
}

TEST(FlashFromDisk, TheFifthButtonFlashesTheChosenPackage) {
    ScriptedHost host;
    AppState state;
    state.lastDownloadFolder = "/home/user/下载/";
    std::vector<std::pair<QString, QWidget*>> flashed;
    FlashToolsWindow tools(host, state, nullptr,
                           [&](const QString& path, QWidget* over) { flashed.emplace_back(path, over); });
    auto* button = tools.findChild<QPushButton*>("按钮5");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "刷入刷机包");
    EXPECT_EQ(tools.size(), QSize(503, 99));

    // No path has been scripted in openPaths yet, so the host answers as if the user had chosen
    // nothing.
    button->click();  // the dialog is cancelled
    EXPECT_TRUE(flashed.empty());
    host.openPaths = {"/home/user/下载/aries_images_JLB22.0_4.1_cn.tgz"};
    button->click();
    // Both clicks must have opened a dialog; index 1 below is the second, the one that got a path.
    ASSERT_EQ(host.openDialogs.size(), 2u);
    EXPECT_EQ(host.openDialogs[1].title, "选择刷机包");
    EXPECT_EQ(host.openDialogs[1].initialFolder, state.lastDownloadFolder);
    ASSERT_EQ(flashed.size(), 1u);
    EXPECT_EQ(flashed[0].first, "/home/user/下载/aries_images_JLB22.0_4.1_cn.tgz");
    // The tools window hands itself over as the window to open above.
    EXPECT_EQ(flashed[0].second, &tools);
}

// The 刷机 window opens centred over the window that opened it, not at the screen's corner, and
// stays on the screen.
TEST(FlashFromDisk, TheFlashWindowOpensOverItsOpener) {
    ScriptedHost host;
    QWidget opener;
    opener.setGeometry(200, 100, 300, 300);
    opener.show();
    QRect placed;
    // Queued before the call because `placed` is read right after it: the timer fires only inside
    // an event loop that OpenFlashWindow runs. The frame is measured before the window is closed.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowTitle() != "刷机" || !top->isVisible()) continue;
            placed = top->frameGeometry();
            top->close();
        }
    });
    TempDir dir;
    OpenFlashWindow(host, QString::fromStdString(dir.File("aries_images_JLB22.0_4.1_cn.tgz")), &opener);
    // Still null if the timer found no visible window titled 刷机.
    ASSERT_FALSE(placed.isNull());
    // Only the horizontal centre is compared. The opener's middle lies near y 249, so a window
    // taller than about 500 would start above 0 if centred there; the next check covers the top
    // edge instead.
    EXPECT_LE(std::abs(placed.center().x() - opener.frameGeometry().center().x()), 2) << placed.x();
    EXPECT_GE(placed.top(), opener.screen()->availableGeometry().top()) << "kept on the screen";
}

}  // namespace
}  // namespace lanyue::test
