/*
 * Drives the software centre window against a local server and a scripted host. A test first sets
 * what the window will meet (page, endpoints, font), then the fixture builds the window on first
 * use, and entries are clicked by caption. Clicks end in web addresses, files or windows that the
 * host records, and the tests read those records. Downloads and page reads finish later, so the
 * tests wait for a visible sign before checking results.
 */
#include <gtest/gtest.h>
#include <QFontMetrics>

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "centre_world.h"
#include "completion_window.h"
#include "core/text/gbk.h"
#include "gui/centre/software_centre_window.h"
#include "gui/centre/software_download_windows.h"
#include "gui/download/download_complete_window.h"
#include "gui/host/text_convert.h"
#include "gui/look/skins.h"

namespace lanyue {
namespace {

using test::FileBody;

// A software page in the publisher's format carrying one page entry and the notice.
std::string SoftwarePage(const std::string& address, const std::string& fileName,
                         const std::string& notice = "十个汉字的软件公告内容") {
    // Each value stands between its label with a full-width colon and a closing "--". The entry
    // needs two of them: the address to fetch and the name to save under.
    return "<html><body><p>公告栏：" + notice + "--</p><p>2345浏览器：" + address +
           "--</p><p>浏览器文件名：" + fileName + "--</p></body></html>";
}

class SoftwareCentreTest : public test::CentreWorld {
protected:
    void TearDown() override {
        // The window was built on host and state, so it goes before the base class takes down its
        // world.
        centre.reset();
        CentreWorld::TearDown();
    }
    // Built on the first call, not in SetUp, so a test can change the endpoints, the font or the
    // skin before the constructor runs.
    SoftwareCentreWindow& Centre() {
        if (!centre) {
            centre = std::make_unique<SoftwareCentreWindow>(host, state, dir.Path());
            // With onModal set, the host marks a modal window delete-on-close. Its QPointer in
            // host.modals therefore turns null once it has closed, which the download tests wait
            // for.
            host.onModal = [](QWidget* window) { window->show(); };  // the test goes on beside it
        }
        return *centre;
    }
    // Looks a button up by its object name, which holds the whole caption even where the shown
    // text is elided.
    QPushButton* Entry(const char* caption) {
        auto* button = Centre().findChild<QPushButton*>(QString::fromUtf8(caption));
        EXPECT_NE(button, nullptr) << caption;
        return button;
    }
    void LoadPage() {
        // Calls the tick directly instead of waiting out the one-second timer.
        Centre().PageLoadTick();
        // the notice starts scrolling once the page is in, loaded or not
        ASSERT_TRUE(WaitFor([this] { return Centre().findChild<QTimer*>("时钟16")->isActive(); }));
    }

    std::unique_ptr<SoftwareCentreWindow> centre;
};

TEST_F(SoftwareCentreTest, TheBoardHoldsEveryEntryAtItsPlace) {
    EXPECT_EQ(Centre().windowTitle(), "电脑必备软件");
    EXPECT_EQ(Centre().size(), QSize(645, 436));
    QStringList groups;
    for (auto* box : Centre().findChildren<QGroupBox*>()) groups << box->title();
    // The trailing space in each title is part of the comparison, and so is the order of the
    // groups.
    EXPECT_EQ(groups, (QStringList{"电脑必备软件 ", "其他精品软件 ", "其他软件 "}));
    EXPECT_EQ(Centre().findChildren<QPushButton*>().size(), 25 + 14 + 6);
    EXPECT_EQ(Entry("卡巴斯基反病毒软件技术员专版")->geometry(), QRect(16, 104, 168, 32));
    EXPECT_EQ(Entry("PPTV网络电视")->geometry(), QRect(368, 144, 80, 32));
    EXPECT_EQ(Entry("金山打字通")->geometry(), QRect(16, 216, 80, 32));
    EXPECT_EQ(Entry(".NET Framework 2.0")->geometry(), QRect(456, 320, 80, 32));
    int disabled = 0;
    for (auto* button : Centre().findChildren<QPushButton*>()) disabled += button->isEnabled() ? 0 : 1;
    EXPECT_EQ(disabled, 4);
    auto* load = Centre().findChild<QTimer*>("延时时钟");
    ASSERT_NE(load, nullptr);
    // Nothing has shown the window yet, so the timer must already run from construction.
    EXPECT_TRUE(load->isActive());
    EXPECT_EQ(load->interval(), 1000);
}

// With the program's font and skin every caption fits its button, by a smaller font or, where
// even that is too wide, elided with the whole caption as its tooltip; places and sizes stay.
TEST_F(SoftwareCentreTest, EveryCaptionFitsItsButton) {
    // Font and skin are application-wide, so both are set before the window is built and changed
    // back at the end. The loop uses only EXPECT checks, so a caption that does not fit still lets
    // the last lines run.
    const QFont oldFont = QApplication::font();
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(12);
    QApplication::setFont(font);
    ApplySkin(kStartSkin);
    int smaller = 0;
    for (auto* button : Centre().findChildren<QPushButton*>()) {
        const QString caption = button->objectName();
        SCOPED_TRACE(caption.toStdString());
        // Two pixels stay free: on an 80 pixel button the text may take 78.
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 2);
        if (button->text() != caption) {
            EXPECT_EQ(button->toolTip(), caption);
        }
        if (button->font().pixelSize() < 12) ++smaller;
    }
    EXPECT_GE(smaller, 2);  // 电脑必备工具箱 and .NET Framework 2.0 at least
    EXPECT_EQ(Entry("电脑必备工具箱")->text(), "电脑必备工具箱");
    EXPECT_EQ(Entry(".NET Framework 2.0")->geometry(), QRect(456, 320, 80, 32));
    ApplySkin(0);
    QApplication::setFont(oldFont);
}

TEST_F(SoftwareCentreTest, WebEntriesOpenThePortalAndDisabledOrInertOnesNothing) {
    Entry("WPS Office")->click();
    Entry("电脑故障报修")->click();
    for (auto* button : Centre().findChildren<QPushButton*>()) {
        // Qt ignores click() on a disabled button, so these must add nothing to the one address
        // expected below.
        if (!button->isEnabled()) button->click();
    }
    EXPECT_EQ(host.openedAddresses,
              QStringList{QString::fromStdString(server.Url("/sites/?file=swps.exe&a=mc3117"))});
    EXPECT_TRUE(host.modals.empty());
}

TEST_F(SoftwareCentreTest, APageEntryClickedBeforeThePageArrivedSaysTheAddressDidNotLoad) {
    SetSoftwarePage(SoftwarePage(FileUrl("browser.exe"), "2345explorer.exe"));
    // The page is ready on the server but LoadPage() was not called, so the entry has no address
    // yet. Its window still opens and then reports the failure.
    Entry("2345浏览器")->click();
    ASSERT_EQ(host.modals.size(), 1u);
    EXPECT_EQ(host.modals[0]->objectName(), "DirectSoftwareDownloadWindow");
    ASSERT_TRUE(WaitFor([&] { return !host.messages.empty(); }));
    EXPECT_EQ(host.messages[0].text, FixedFolderDownloadWindow::kLoadFailedText);
    EXPECT_EQ(served, 0u);
}

TEST_F(SoftwareCentreTest, APageEntryDownloadsWhatThePageNamesAndRunsIt) {
    SetSoftwarePage(SoftwarePage(FileUrl("browser.exe"), "2345explorer.exe"));
    LoadPage();
    Entry("2345浏览器")->click();
    ASSERT_EQ(host.modals.size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return host.modals[0].isNull(); }));
    // The saved name comes from the page, not from the address: browser.exe is fetched and stored
    // as 2345explorer.exe.
    EXPECT_EQ(host.openedFiles, QStringList{SavedAt("2345explorer.exe")});
    EXPECT_EQ(Content(SavedAt("2345explorer.exe")), FileBody("browser.exe"));
}

TEST_F(SoftwareCentreTest, APageThatDoesNotLoadLeavesTheNoticeBlankAndNamesNoFile) {
    LoadPage();  // the page answers 404
    EXPECT_EQ(Centre().findChild<QLabel*>("标签13")->text(), "");
    Entry("百度卫士")->click();
    ASSERT_TRUE(WaitFor([&] { return !host.messages.empty(); }));
    EXPECT_EQ(host.messages[0].text, FixedFolderDownloadWindow::kLoadFailedText);
    // A failed load must not even create the download folder.
    EXPECT_FALSE(std::filesystem::exists(Lanyue()));
}

TEST_F(SoftwareCentreTest, AShareLinkEntryResolvesItsShareAndOffersTheSavedFile) {
    // Copies the active endpoints and changes one share, leaving the rest pointing at the test
    // world. This comes before Entry() builds the window.
    Endpoints e = ActiveEndpoints();
    e.softwareShare2 = "202";
    SetActiveEndpoints(e);
    Entry("屏幕取色")->click();
    ASSERT_EQ(host.modals.size(), 1u);
    EXPECT_EQ(host.modals[0]->objectName(), "SharedSoftwareDownloadWindow");
    DownloadCompleteWindow* offered = nullptr;
    // Set before the wait below lets the download finish. Showing the window, rather than waiting
    // in it, leaves the test free to press its buttons.
    test::OnCompletionWindow(host, [&](QDialog* done) {
        offered = qobject_cast<DownloadCompleteWindow*>(done);
        done->show();
    });
    ASSERT_TRUE(WaitFor([&] { return offered != nullptr; }));
    const QString saved = SavedAt("屏幕取色.zip");
    EXPECT_EQ(Content(saved), FileBody(ShareFile("202")));
    // Unlike a page entry, a shared file is not opened by itself; the first button opens it and
    // the second opens its folder.
    EXPECT_TRUE(host.openedFiles.isEmpty());
    offered->findChild<QPushButton*>("按钮1")->click();
    offered->findChild<QPushButton*>("按钮2")->click();
    EXPECT_EQ(host.openedFiles, (QStringList{saved, QString::fromStdString(Lanyue().string())}));
    ASSERT_TRUE(WaitFor([&] { return host.modals[0].isNull(); }));
    delete offered;
}

TEST_F(SoftwareCentreTest, TheNoticeScrollsOnePixelATickAndRestartsAt535) {
    SetSoftwarePage(SoftwarePage(FileUrl("browser.exe"), "b.exe"));
    LoadPage();
    auto* notice = Centre().findChild<QLabel*>("标签13");
    auto* scroll = Centre().findChild<QTimer*>("时钟16");
    EXPECT_EQ(notice->text(), "十个汉字的软件公告内容");
    EXPECT_TRUE(scroll->isActive());
    EXPECT_EQ(scroll->interval(), 30);

    // A Chinese character counts 12 pixels and a Latin letter, digit or space 6: nine characters
    // give 108, "Lanyue 3" gives 8 × 6 = 48, and "澜岳v3" gives 24 + 12 = 36.
    const struct {
        const char* caption;
        int width;
    } widths[] = {{"十个汉字的软件公告", 108}, {"Lanyue 3", 48}, {"澜岳v3", 36}, {"", 0}};
    for (const auto& w : widths) {
        notice->setText(QString::fromUtf8(w.caption));
        // Back to 100 each round, so one tick must give 99 whatever the width, even for an empty
        // notice.
        notice->move(100, notice->y());
        Centre().NoticeScrollTick();
        EXPECT_EQ(notice->width(), w.width) << w.caption;
        EXPECT_EQ(notice->x(), 99) << w.caption;
    }
    // Ten characters make 120 pixels. At -120 the notice is just out of sight but stays there for
    // that tick; only the next one sends it back to 535.
    notice->setText("十个汉字的公告内容十");
    notice->move(-119, notice->y());
    Centre().NoticeScrollTick();
    EXPECT_EQ(notice->x(), -120) << "its right end has just reached the left edge";
    Centre().NoticeScrollTick();
    EXPECT_EQ(notice->x(), 535);
}

}  // namespace
}  // namespace lanyue
