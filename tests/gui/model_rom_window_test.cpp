// Clicks travel the way a person's do, through the window system, where modal windows block them.
#define QTEST_QPA_MOUSE_HANDLING
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "completion_window.h"
#include "core/config/endpoints.h"
#include "core/rom/phone_model.h"
#include "core/rom/rom_entry.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"
#include "gui/download/common_download_window.h"
#include "gui/download/download_complete_window.h"
#include "gui/download/open_common_download_window.h"
#include "gui/download/save_location.h"
#include "gui/host/app_state.h"
#include "gui/host/text_convert.h"
#include "gui/rom/model_rom_window.h"
#include "gui/rom/open_model_rom_window.h"
#include "gui/widgets/picture_button.h"
#include "scripted_host.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "wait_for.h"

namespace lanyue {
namespace {

// One release on a served list page. ListPage joins marker and version without a separator, so a
// space between them has to be part of one of the two: the development versions begin with it,
// while the stable marker ends with it.
struct Release {
    std::string version;
    std::string date;
    std::string lineUrl;
    std::string cardUrl;
};

// A list page of the official ROM site as the walk expects it (GB18030): each release has
// its title, a date line and a paragraph with the two package links.
std::string ListPage(const std::string& marker, const std::string& latest,
                     const std::vector<Release>& releases) {
    std::string page = "<html><body><div class=\"top\">最新：<em>" + latest + "</em></div><ul>\n";
    for (const Release& r : releases) {
        page += "<li><h3><a href=\"/thread.html\" title=\"" + marker + r.version + "\">" + marker +
                r.version + "</a></h3>\n<span>发布日期：" + r.date + " 大小：300M</span>\n<p><a href=\"" +
                r.lineUrl + "\">线刷包下载</a></p><p><a href=\"" + r.cardUrl + "\">卡刷包下载</a></p></li>\n";
    }
    // Converts the page as a whole, so that markup, marker and versions share one encoding, as on
    // the real list pages.
    return Gbk(page + "</ul></body></html>");
}

const PhoneModel& ModelById(const std::string& id) {
    const PhoneModel* model = FindPhoneModel(id);
    EXPECT_NE(model, nullptr) << id;
    return *model;
}

// Finds the download windows among the application's top-level widgets, because a click that opens
// one hands no pointer back to the test. The cast gives null for widgets of other types, which are
// passed over.
std::vector<CommonDownloadWindow*> DownloadWindows() {
    std::vector<CommonDownloadWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<CommonDownloadWindow*>(widget)) found.push_back(window);
    }
    return found;
}

// The official ROM site and the update page on 127.0.0.1; every request is counted.
class ModelRomWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One handler answers all paths: package files, list pages and the update page.
        server.http.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while the test thread changes pages and reads
            // hits, so both sides take this lock.
            std::lock_guard lock(mutex);
            // Counted before the path is looked up, so a request that ends in 404 counts too.
            ++hits[req.path];
            // A prefix test: any file name under /rom/ yields the same package, so tests can
            // invent names freely.
            if (req.path.rfind("/rom/", 0) == 0) {
                res.set_content(package, "application/octet-stream");
                return;
            }
            // A path without a page set gets 404, which is how a test makes a list unreadable.
            auto it = pages.find(req.path);
            if (it == pages.end()) {
                res.status = 404;
                return;
            }
            // The update page is declared as UTF-8. List pages carry no charset, as their bytes
            // are already in the GB encoding made by ListPage.
            res.set_content(it->second, req.path == kUpdatePath ? "text/html; charset=utf-8" : "text/html");
        });
        server.http.set_keep_alive_timeout(1);  // lets the server stop quickly
        server.Start();
        Endpoints endpoints;
        endpoints.romSite = server.Base();
        endpoints.updatePage = server.Url(kUpdatePath);
        // The endpoints are global and must be in place before a test builds a window, or its
        // reads would go elsewhere.
        SetActiveEndpoints(endpoints);
        // Larger than the engine's first bounded request: cpp-httplib 0.11 does not clamp a
        // range that reaches past the end of the file.
        for (unsigned i = 0; i < 1600000u; ++i) package.push_back(static_cast<char>((i * 7919u) >> 3));
        mainWindow.show();
    }
    void TearDown() override {
        // DownloadWindows returns its own list, so deleting a window does not disturb the loop.
        // They go here, while the host, state and server they use are still alive.
        for (CommonDownloadWindow* window : DownloadWindows()) delete window;
        // Puts the default endpoints back, since the setting outlives this fixture and its server.
        SetActiveEndpoints({});
    }

    std::string Url(const std::string& file) const { return server.Url("/rom/" + file); }
    // Adds or replaces a page. It may be called while the server runs, and the next request for
    // the path gets the new text.
    void SetPage(const std::string& path, const std::string& text) {
        std::lock_guard lock(mutex);
        pages[path] = text;
    }
    // Gives 0 for a path that was not requested, because the map creates a zero entry on first
    // access.
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex);
        return hits[path];
    }

    // 小米2/2S development page: four releases, one package file name per link.
    void ServeMi2Development() {
        // The development and stable paths of this model differ only in the last number, 1 here
        // and 2 for the stable list.
        SetPage("/list-169-1-3-1-1-1",
                ListPage(
                    "小米手机2/2S MIUI V5", "3.9.27",
                    {{" 3.9.27", "2013-09-27", Url("miui_MI2_3.9.27.exe"), Url("miui_MI2_3.9.27_update.zip")},
                     {" 3.9.20", "2013-09-20", Url("miui_MI2_3.9.20.exe"), Url("miui_MI2_3.9.20_update.zip")},
                     {" 3.9.13", "2013-09-13", Url("miui_MI2_3.9.13.exe"), Url("miui_MI2_3.9.13_update.zip")},
                     {" 3.9.6", "2013-09-06", Url("miui_MI2_3.9.6.exe"), Url("miui_MI2_3.9.6_update.zip")}}));
    }
    void ServeMi2Stable() {
        // Only two releases, so the third and fourth stable columns have nothing to show.
        SetPage("/list-169-1-3-1-1-2", ListPage("小米手机2/2S MIUI V5稳定版 ", "JLB22.0",
                                                {{"JLB22.0", "2013-09-05", Url("miui_MI2_JLB22.0.exe"),
                                                  Url("miui_MI2_JLB22.0_update.zip")},
                                                 {"JLB20.0", "2013-08-01", Url("miui_MI2_JLB20.0.exe"),
                                                  Url("miui_MI2_JLB20.0_update.zip")}}));
    }

    static constexpr const char* kUpdatePath = "/rvbenoc/item/update";
    // Guards pages and hits, which the test thread and the server threads share.
    std::mutex mutex;
    std::map<std::string, std::string> pages;
    std::map<std::string, int> hits;
    // The body of each file under /rom/. It is filled once in SetUp, before a window can ask for
    // it, and stays unchanged, so tests may compare a downloaded file with it.
    std::string package;
    test::ScriptedHost host;
    AppState state;
    // Stands in the main window's place: model windows hide it on opening and show it again when
    // they go.
    QWidget mainWindow;
    test::TempDir dir;
    // Last, so it stops first: a read still under way from a window of this test (package
    // sizes come after the page) must find the members its answer uses alive.
    test::TestServer server;
};

// Lets the window's list-page or information-page read come back and be shown.
void Settle(const ModelRomWindow& window) {
    // Reading covers the page read only, so package sizes may still be on their way afterwards. A
    // timeout ends this helper but not the calling test, whose own checks then fail as well.
    ASSERT_TRUE(WaitFor([&] { return !window.Reading(); }));
}

// Reads a label by object name. An absent label is reported as a failure and read as empty text,
// so a check for "" cannot pass unnoticed just because the name is wrong.
QString Text(QWidget& window, const QString& name) {
    auto* label = window.findChild<QLabel*>(name);
    EXPECT_NE(label, nullptr) << name.toStdString();
    return label ? label->text() : QString();
}

TEST_F(ModelRomWindowTest, EveryModelBuildsItsNamedControlsCaptionAndSize) {
    for (const PhoneModel& model : PhoneModels()) {
        // Built without a main window, as only the controls matter here and there is nothing to
        // hide.
        ModelRomWindow window(host, state, nullptr, model);
        EXPECT_EQ(window.windowTitle(), QString::fromStdString(model.caption));
        EXPECT_EQ(window.size(), QSize(model.width, model.height));
        const QString name = QString::fromStdString(model.name);
        for (const char* channel : {"开发", "稳定"}) {
            for (const char* column : {"第一列", "第二列", "第三列", "第四列"}) {
                // Control names are put together from model, channel and column: 小米2 + 开发 + 第一列
                // gives the stem, and the endings 标签, 线 and 卡 name its label and two buttons. Two
                // channels with four columns make 8 stems and 24 controls per model.
                const QString stem = name + QString::fromUtf8(channel) + QString::fromUtf8(column);
                EXPECT_NE(window.findChild<QLabel*>(stem + "标签"), nullptr) << stem.toStdString();
                EXPECT_NE(window.findChild<PictureButton*>(stem + "线"), nullptr) << stem.toStdString();
                EXPECT_NE(window.findChild<PictureButton*>(stem + "卡"), nullptr) << stem.toStdString();
            }
        }
        auto* tabs = window.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        // The order matters to the other tests, which choose the tabs by index: 0 is development,
        // 1 is stable.
        EXPECT_EQ(tabs->tabText(0), "开发版");
        EXPECT_EQ(tabs->tabText(1), "稳定版");
        EXPECT_EQ(window.findChild<QPushButton*>("按钮1")->text(), "刷新下载地址");
        EXPECT_EQ(window.findChild<QPushButton*>("按钮2")->text(), "刷新下载地址");
        const QString notice = window.findChild<QPlainTextEdit*>()->toPlainText();
        EXPECT_TRUE(notice.contains("以上ROM 适合以下机型，请刷机前仔细核对"));
        EXPECT_TRUE(notice.contains("适用机型："));
        // Only the 小米3 window loses its lower part after five seconds.
        auto* shrink = window.findChild<QTimer*>("时钟2");
        EXPECT_EQ(shrink->isActive(), model.shrinksAfter5s) << model.id;
        if (model.shrinksAfter5s) {
            EXPECT_EQ(shrink->interval(), 5000);
            // Called directly instead of waiting for the timer; it must also stop the timer, so
            // that the window shrinks once.
            window.ShrinkHeight();
            EXPECT_EQ(window.height(), 252);
            EXPECT_FALSE(shrink->isActive());
        }
    }
}

TEST_F(ModelRomWindowTest, OpeningHidesMainAndTheTimerFillsTheDevelopmentColumns) {
    ServeMi2Development();
    const PhoneModel& model = ModelById("mi2");
    {
        // Lives in its own block, so that its end can be observed: the main window has to be back
        // right after it.
        ModelRomWindow window(host, state, &mainWindow, model);
        window.show();
        EXPECT_FALSE(mainWindow.isVisible());
        auto* fillTimer = window.findChild<QTimer*>("时钟4");
        EXPECT_TRUE(fillTimer->isActive());
        EXPECT_EQ(fillTimer->interval(), 2000);
        EXPECT_TRUE(window.findChild<QLabel*>("透明标签1")->isVisible());
        EXPECT_EQ(Text(window, "透明标签1"), "正在提取官网下载地址");
        EXPECT_EQ(Text(window, "小米2开发第一列标签"), "");
        // Opening the window alone reads nothing; the first request belongs to the fill timer.
        EXPECT_EQ(Hits("/list-169-1-3-1-1-1"), 0);

        // Does the timer's work at once. The read runs in the background, so the labels are final
        // only after Settle.
        window.InitialFill();

        Settle(window);
        EXPECT_FALSE(fillTimer->isActive());
        EXPECT_FALSE(window.findChild<QLabel*>("透明标签1")->isVisible());
        EXPECT_EQ(Hits("/list-169-1-3-1-1-1"), 1);

        // The labels are compared with the entries from FillChannel and also with the served
        // versions as literals, so an error common to window and walk would still show.
        const ChannelFill expected = FillChannel(model, RomChannel::Development, state.infoPage.text);
        const char* columns[] = {"第一列", "第二列", "第三列", "第四列"};
        const char* versions[] = {" 3.9.27", " 3.9.20", " 3.9.13", " 3.9.6"};
        const char* dates[] = {"2013-09-27", "2013-09-20", "2013-09-13", "2013-09-06"};
        for (int c = 0; c < 4; ++c) {
            const QString label = QString("小米2开发") + columns[c] + "标签";
            EXPECT_EQ(Text(window, label), ToQString(expected.entries[c].version));
            // The space in front of the version belongs to the entry and is kept in the label,
            // while the "latest" line below takes its text from the page's own field and has none.
            EXPECT_EQ(Text(window, label), versions[c]);
            // Date labels are numbered from 14 by column, so the third column (c = 2) has 标签16.
            // Both tabs use the same four labels.
            EXPECT_EQ(Text(window, QString("标签%1").arg(14 + c)), dates[c]);
            EXPECT_EQ(Text(window, QString("小米2稳定") + columns[c] + "标签"), "");
        }
        EXPECT_EQ(Text(window, "标签1"), "最新开发版：3.9.27");
        EXPECT_EQ(Hits("/list-169-1-3-1-1-2"), 0);  // the stable columns wait for their tab
    }
    EXPECT_TRUE(mainWindow.isVisible());
}

// With no list page to read (no network) the window says why its columns are empty.
TEST_F(ModelRomWindowTest, AnUnreadableListSaysWhy) {
    // No page is set for this model's list, so the request is answered with 404.
    ModelRomWindow window(host, state, &mainWindow, ModelById("mi2"));
    window.show();
    window.InitialFill();
    Settle(window);
    EXPECT_EQ(Text(window, "小米2开发第一列标签"), "");
    EXPECT_EQ(Text(window, "标签1"), "无法读取官网的 ROM 列表：请检查网络连接，然后点“刷新”重试");
}

TEST_F(ModelRomWindowTest, EveryTabSelectionEmptiesTheLabelsAndReadsThePageAgain) {
    ServeMi2Development();
    ServeMi2Stable();
    ModelRomWindow window(host, state, &mainWindow, ModelById("mi2"));
    window.show();
    window.InitialFill();
    Settle(window);
    auto* tabs = window.findChild<QTabWidget*>();

    // The change of index itself starts the read; there is no need for the fill timer or a button.
    tabs->setCurrentIndex(1);

    Settle(window);
    EXPECT_EQ(Hits("/list-169-1-3-1-1-2"), 1);
    EXPECT_EQ(Text(window, "小米2开发第一列标签"), "");
    EXPECT_EQ(Text(window, "小米2稳定第一列标签"), "JLB22.0");
    EXPECT_EQ(Text(window, "小米2稳定第二列标签"), "JLB20.0");
    // The page has two releases, so this column must be empty and not hold a left-over from the
    // other tab.
    EXPECT_EQ(Text(window, "小米2稳定第三列标签"), "");
    EXPECT_EQ(Text(window, "标签14"), "2013-09-05");
    EXPECT_EQ(Text(window, "标签15"), "2013-08-01");
    EXPECT_EQ(Text(window, "标签16"), "");  // the walk found no third date on this page
    EXPECT_EQ(Text(window, "标签1"), "最新稳定版：JLB22.0");
    EXPECT_FALSE(window.findChild<QLabel*>("透明标签1")->isVisible());

    tabs->setCurrentIndex(0);

    Settle(window);
    // One hit from the first fill and one from coming back: the earlier result is not reused.
    EXPECT_EQ(Hits("/list-169-1-3-1-1-1"), 2);
    EXPECT_EQ(Text(window, "小米2稳定第一列标签"), "");
    EXPECT_EQ(Text(window, "小米2开发第四列标签"), " 3.9.6");
    EXPECT_EQ(Text(window, "标签17"), "2013-09-06");
}

// A stable page without releases: the entries come from the information page, which has
// no dates; only the 小米3 window empties the date labels it shows.
TEST_F(ModelRomWindowTest, StableFallbackKeepsOrEmptiesTheDates) {
    // Each case pairs a development page with a stable entry that exists only in the information
    // text. The two models differ in what becomes of the date already shown and in the line about
    // the latest version.
    const struct {
        const char* id;
        const char* developmentPath;
        const char* developmentMarker;
        const char* stableKey;
        const char* stableLabel;
        const char* expectedDate;
        const char* expectedLatest;
    } cases[] = {
        {"mi2", "/list-169-1-3-1-1-1", "小米手机2/2S MIUI V5", "小米2或2S稳第一列周期和更新日期：JLB19.0--",
         "小米2稳定第一列标签", "2013-09-27", "最新稳定版："},
        {"mi3", "/list-169-1-7-10-1-1", "小米手机3 MIUI V5", "小米3稳第一列周期和更新日期：JXC21.0--",
         "小米3稳定第一列标签", "", "抱歉，没有符合条件的ROM包下载"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Only the development path gets a page, so the date label is filled before the stable tab
        // is chosen.
        SetPage(c.developmentPath,
                ListPage(c.developmentMarker, "3.9.27",
                         {{" 3.9.27", "2013-09-27", Url("miui_X_3.9.27.exe"), Url("miui_X_3.9.27_u.zip")}}));
        // Set directly in the state and as GBK bytes, the form in which the window finds a loaded
        // information page.
        state.infoPage.text = Gbk(c.stableKey);
        ModelRomWindow window(host, state, &mainWindow, ModelById(c.id));
        window.InitialFill();
        Settle(window);
        // This date comes from the development tab, and it is the one that is kept or emptied
        // below.
        EXPECT_EQ(Text(window, "标签14"), "2013-09-27");
        window.findChild<QTabWidget*>()->setCurrentIndex(1);
        Settle(window);
        // Takes the expected version from the key: the part after the first full-width colon is
        // "JLB19.0--", and without its last two characters it is "JLB19.0".
        EXPECT_EQ(Text(window, c.stableLabel), QString::fromUtf8(c.stableKey).section("：", 1).chopped(2));
        EXPECT_EQ(Text(window, "标签14"), c.expectedDate);
        EXPECT_EQ(Text(window, "标签1"), c.expectedLatest);
    }
}

TEST_F(ModelRomWindowTest, AButtonWithoutFileNameReportsTheMissingPackageAndOpensNothing) {
    // Column 2 has a card address without "_"; there is no fourth release at all.
    const std::vector<Release> releases = {
        {" 4.1", "2013-10-01", Url("miui_A_4.1.exe"), Url("miui_A_4.1_u.zip")},
        {" 4.2", "2013-10-02", Url("miui_A_4.2.exe"), Url("card42.zip")},
        {" 4.3", "2013-10-03", Url("miui_A_4.3.exe"), Url("miui_A_4.3_u.zip")},
    };
    // The flag clears tells whether the model's window also clears the picture of a button that
    // has no package: mi1 does, mi2 leaves it as it is.
    const struct {
        const char* id;
        const char* path;
        const char* marker;
        const char* name;
        bool clears;
    } cases[] = {
        {"mi1", "/list-169-1-1-1-1-1", "小米手机1/1S MIUI V5", "小米1", true},
        {"mi2", "/list-169-1-3-1-1-1", "小米手机2/2S MIUI V5", "小米2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The host outlives the loop round, and the count of three below is meant per model.
        host.messages.clear();
        SetPage(c.path, ListPage(c.marker, "4.3", releases));
        ModelRomWindow window(host, state, &mainWindow, ModelById(c.id));
        window.InitialFill();
        Settle(window);
        const QString name = QString::fromUtf8(c.name);
        auto button = [&](const char* rest) { return window.findChild<PictureButton*>(name + rest); };
        EXPECT_EQ(Text(window, name + "开发第二列标签"), " 4.2");
        EXPECT_EQ(button("开发第二列卡")->IsCleared(), c.clears);
        EXPECT_EQ(button("开发第四列线")->IsCleared(), c.clears);
        // The same release has a proper line address, so only its card button is affected.
        EXPECT_FALSE(button("开发第二列线")->IsCleared());

        // A cleared button still answers its click.
        for (const char* rest : {"开发第二列卡", "开发第四列线", "稳定第一列卡"}) {
            // The stable tab was not opened, so its button has no package either and must give the
            // same answer as the other two.
            button(rest)->click();
        }
        ASSERT_EQ(host.messages.size(), 3u);
        for (const auto& message : host.messages) {
            EXPECT_EQ(message.text, "未能找到该ROM又或是该ROM未公布下载,请尝试刷新下载地址！");
            EXPECT_EQ(message.flags, MessageFlags::Information);
            EXPECT_EQ(message.title, "墨川   提示你");
        }
        EXPECT_TRUE(DownloadWindows().empty());
        EXPECT_TRUE(host.saveDialogs.empty());
    }
}

TEST_F(ModelRomWindowTest, APackageClickDownloadsToTheChosenFile) {
    ServeMi2Development();
    // Created with new, so that the test decides when it goes; the main window may return only
    // after that.
    auto* window = new ModelRomWindow(host, state, &mainWindow, ModelById("mi2"));
    window->show();
    window->InitialFill();
    Settle(*window);
    const QString target = QString::fromStdString(dir.File("MI2_3.9.20_update.zip"));
    // Must be set before the click, which asks for the save path straight away.
    host.savePaths = {target};

    window->findChild<PictureButton*>("小米2开发第二列卡")->click();

    auto opened = DownloadWindows();
    ASSERT_EQ(opened.size(), 1u);
    // Becomes null when the download window is deleted, which the test waits for below.
    QPointer<CommonDownloadWindow> download = opened[0];
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "请选择保存位置!");
    ASSERT_EQ(host.saveDialogs.size(), 1u);
    // The suggested name is the part of the address's file name after its first "_":
    // miui_MI2_3.9.20_update.zip becomes MI2_3.9.20_update.zip. An address without "_" therefore
    // has no file name to offer.
    EXPECT_EQ(host.saveDialogs[0].fileName, "MI2_3.9.20_update.zip");
    EXPECT_EQ(host.saveDialogs[0].filter, "*.zip|*.*.zip");
    EXPECT_EQ(host.saveDialogs[0].defaultSuffix, "zip");
    EXPECT_EQ(host.saveDialogs[0].initialFolder, DefaultSaveFolder());
    EXPECT_FALSE(window->isVisible());  // a 小米 window steps aside while its package downloads

    QPointer<DownloadCompleteWindow> complete;
    // Keeps the completion window open and remembers it, so that its buttons can be clicked once
    // the file has been checked. It must be registered before the waiting starts, as the download
    // may finish during it.
    test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) {
        complete = w;
        w->show();
    });
    ASSERT_TRUE(WaitFor([&] { return !complete.isNull(); }));
    // The model window comes back as the download window goes, so its visibility is checked only
    // after this wait.
    ASSERT_TRUE(WaitFor([&] { return download.isNull(); }));
    EXPECT_TRUE(window->isVisible());

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A plain comparison inside EXPECT_TRUE, so that a mismatch does not print both arrays of
    // 1,600,000 bytes.
    EXPECT_TRUE(file.readAll() == QByteArray::fromStdString(package));
    ASSERT_FALSE(host.notices.empty());
    EXPECT_EQ(host.notices.back().text, "下载完毕，请选择打开方式");
    EXPECT_EQ(host.notices.back().durationMs, 3000);
    EXPECT_EQ(host.notices.back().closing, SlideClose::Fade);
    EXPECT_EQ(state.lastDownloadFolder, QString::fromStdString(dir.Path().string()) + "/");

    complete->findChild<QPushButton*>("按钮1")->click();
    complete->findChild<QPushButton*>("按钮2")->click();
    // The first button opens the file and the second its folder, so the order of the list matters.
    EXPECT_EQ(host.openedFiles, QStringList({target, state.lastDownloadFolder}));
    delete complete.data();
    delete window;
    EXPECT_TRUE(mainWindow.isVisible());
}

// Each package's size shows on its button once its server has told it; a column without a
// package shows none.
TEST_F(ModelRomWindowTest, PackageSizesShowOnTheirButtonsOnceKnown) {
    ServeMi2Stable();
    ModelRomWindow window(host, state, &mainWindow, ModelById("mi2"));
    window.show();
    // Choosing the tab is enough to start the stable read, so no InitialFill is needed.
    window.findChild<QTabWidget*>()->setCurrentIndex(1);
    auto* card = window.findChild<PictureButton*>("小米2稳定第一列卡");
    auto* line = window.findChild<PictureButton*>("小米2稳定第二列线");
    // Sizes arrive one by one after the page, so Settle would return too early; both buttons are
    // waited for.
    ASSERT_TRUE(WaitFor([&] { return !card->CornerText().isEmpty() && !line->CornerText().isEmpty(); }));
    // 1,600,000 / 1,048,576 is about 1.53, shown with one decimal.
    EXPECT_EQ(card->CornerText(), "1.5 MB");  // 1 600 000 bytes
    EXPECT_EQ(card->toolTip(), "大小：1.5 MB");
    EXPECT_EQ(window.findChild<PictureButton*>("小米2稳定第三列卡")->CornerText(), "");
    EXPECT_GE(Hits("/rom/miui_MI2_JLB22.0_update.zip"), 1);
}

TEST_F(ModelRomWindowTest, RefreshReloadsTheInformationPageAndAsksToBeReopened) {
    SetPage(kUpdatePath, "小米2或2S开第一列周期和更新日期：3.9.30--");
    ModelRomWindow window(host, state, &mainWindow, ModelById("mi2"));
    window.show();
    bool asked = false;
    // The window only asks: reopening is left to whoever opened it, so here the signal is merely
    // noted.
    QObject::connect(&window, &ModelRomWindow::ReopenRequested, [&] { asked = true; });
    auto* refresh = window.findChild<QPushButton*>("按钮2");
    refresh->click();
    // Disabled from the click on, before the read is back, so a second click cannot start another
    // one.
    EXPECT_FALSE(refresh->isEnabled());
    Settle(window);
    // Served as UTF-8 but stored as GBK, so the reload includes the conversion.
    EXPECT_EQ(state.infoPage.text, Gbk("小米2或2S开第一列周期和更新日期：3.9.30--"));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(window.isVisible());
}

// The opener keeps the modal wait and reopens the same model, on the development tab.
TEST_F(ModelRomWindowTest, TheOpenerReopensTheSameModelAfterARefresh) {
    const PhoneModel& model = ModelById("redmi-cu");
    // Guarded pointers, since the opener deletes these windows and the test must be able to tell
    // when.
    std::vector<QPointer<ModelRomWindow>> seen;
    std::vector<int> tabsSeen;
    QTimer driver;
    // OpenModelRomWindow does not return until the modal wait is over, so the test acts from this
    // timer, which runs inside that wait.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* window = qobject_cast<ModelRomWindow*>(QApplication::activeModalWidget());
        // The timer fires repeatedly, so a window already handled is skipped. Once the first
        // window is deleted its entry is null, and a new window at the same address is still taken
        // as new.
        if (window == nullptr || (!seen.empty() && seen.back() == window)) return;
        seen.push_back(window);
        auto* tabs = window->findChild<QTabWidget*>();
        tabsSeen.push_back(tabs->currentIndex());
        if (seen.size() == 1) {
            // Leaves the development tab before refreshing; otherwise index 0 in the new window
            // would not show that it starts afresh.
            tabs->setCurrentIndex(1);
            window->findChild<QPushButton*>("按钮2")->click();
        } else {
            // Closing without a refresh ends the opener's wait, and the test goes on.
            window->close();
        }
    });
    driver.start(10);
    OpenModelRomWindow(host, state, &mainWindow, model);
    driver.stop();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(tabsSeen, std::vector<int>({0, 0}));
    EXPECT_TRUE(seen[0].isNull());
    // The last window may be deleted only when events run again, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return seen[1].isNull(); }));
    EXPECT_TRUE(mainWindow.isVisible());
}

// A 红米 window stays in view while its package downloads; refreshing it replaces it with a new
// modal window, which must not take the download window's controls away from the user.
TEST_F(ModelRomWindowTest, ADownloadWindowStaysUsableWhenItsModelWindowIsRefreshed) {
    // Gives the refresh a page to read, though an empty one, instead of a 404.
    SetPage(kUpdatePath, "");
    std::vector<QPointer<ModelRomWindow>> seen;
    QPointer<CommonDownloadWindow> download;
    bool stopAnswered = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* window = qobject_cast<ModelRomWindow*>(QApplication::activeModalWidget());
        if (window == nullptr || (!seen.empty() && seen.back() == window)) return;
        seen.push_back(window);
        if (seen.size() == 1) {
            host.savePaths = {QString::fromStdString(dir.File("redmi.zip"))};
            // The address is outside /rom/ and answered with 404, so no package arrives and the
            // download window is still there when the refreshed model window comes up.
            download = OpenCommonDownloadWindow(
                host, state,
                {QString::fromStdString(server.Url("/missing/redmi.zip")), "zip", "*.zip|*.*.zip", "redmi"});
            window->findChild<QPushButton*>("按钮1")->click();  // 刷新下载地址
            return;
        }
        // The refreshed window is up: the download window's stop button still answers a click.
        const size_t before = host.messages.size();
        // With No the download window has to stay open, which is checked at the end.
        host.messageAnswers = {Answer::No};
        // A mouse click through the window system is stopped by a modal window, whereas click() on
        // the button would get through and prove nothing.
        QTest::mouseClick(download->findChild<QPushButton*>("按钮4"), Qt::LeftButton);
        // Noted here and asserted after the opener returns, because the model window closes next.
        // Exactly one new message with this text means that the click arrived.
        stopAnswered = host.messages.size() == before + 1 && host.messages.back().text == "确定要中止下载吗";
        window->close();
    });
    driver.start(10);
    OpenModelRomWindow(host, state, &mainWindow, ModelById("redmi-cu"));
    driver.stop();

    ASSERT_EQ(seen.size(), 2u);
    ASSERT_FALSE(download.isNull());
    EXPECT_TRUE(download->isVisible());
    EXPECT_TRUE(stopAnswered);
}

}  // namespace
}  // namespace lanyue
