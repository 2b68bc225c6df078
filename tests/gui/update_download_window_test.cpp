#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <string>

#include "core/config/endpoints.h"
#include "core/update/info_page.h"
#include "core/update/self_deletion_batch.h"
#include "core/update/sha256.h"
#include "core/update/version_tag.h"
#include "gui/download/download_session.h"
#include "gui/download/save_location.h"
#include "gui/host/app_state.h"
#include "gui/update/update_choice_window.h"
#include "gui/update/update_download_window.h"
#include "scripted_host.h"
#include "support/signing_key.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "wait_for.h"

namespace lanyue {
namespace {

// past the engine's first 1 MiB range, which the test server would answer wrongly for a smaller file
constexpr size_t kReleaseSize = 1536 * 1024 + 77;
constexpr size_t kCutAt = 200 * 1024;  // the cut release never sends a byte past this one

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The share service and the release server on 127.0.0.1, a program folder with the running
// program's file, and the update page's values as the launcher left them.
class UpdateDownloadWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < kReleaseSize; ++i) release.push_back(static_cast<char>((i * 40503u) >> 7));
        // share 33 holds the whole release, share 34 a release whose server cuts the body, share 35
        // a file of 256 MiB and a byte
        server.http.Get("/share/link", [](const httplib::Request& req, httplib::Response& res) {
            const std::string share = req.get_param_value("shareid");
            const std::string file = share == "33" ? "11" : share == "35" ? "13" : "12";
            res.set_content("<script>yunData.fsId=\"" + file +
                                "\";yunData.share_uk=\"22\";yunData.share_id=\"" + share + "\";</script>",
                            "text/html; charset=utf-8");
        });
        server.http.Get("/share/download", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.get_param_value("fid_list");
            const std::string file = id == "[11]" ? "whole" : id == "[13]" ? "huge" : "cut";
            res.set_content(R"({"errno":0,"dlink":"http:\/\/127.0.0.1:)" + std::to_string(server.Port()) +
                                R"(\/release\/)" + file + R"("})",
                            "application/json");
        });
        server.http.Get("/release/whole", [this](const httplib::Request&, httplib::Response& res) {
            Serve(res, kReleaseSize);
        });
        // The cut release breaks off its first answer and is gone afterwards, so the engine's
        // retries end at once.
        server.http.Get("/release/cut", [this](const httplib::Request&, httplib::Response& res) {
            if (cutAnswers++ == 0) return Serve(res, kCutAt);
            res.status = 404;
        });
        server.http.Get("/release/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(size_t{256} * 1024 * 1024 + 1, "application/octet-stream",
                                     [](size_t, size_t length, httplib::DataSink& sink) {
                                         const std::string piece(std::min<size_t>(length, 16384), 'h');
                                         return sink.write(piece.data(), piece.size());
                                     });
        });
        server.http.set_keep_alive_timeout(1);
        server.Start();
        Endpoints endpoints;
        endpoints.shareService = server.Base();
        SetActiveEndpoints(endpoints);

        programFolder = QString::fromStdString(dir.File("program"));
        saveFolder = QString::fromStdString(dir.File("saved"));
        QDir().mkpath(programFolder);
        QDir().mkpath(saveFolder);
        QFile old(QDir(programFolder).filePath("lanyue"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the running program");
        old.close();
        host.runFolder = programFolder;
        host.ownFileName = "lanyue";
        dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("data")));
    }
    void TearDown() override {
        SetActiveEndpoints({});
        if (dataHome.isEmpty()) {
            qunsetenv("XDG_DATA_HOME");
        } else {
            qputenv("XDG_DATA_HOME", dataHome);
        }
        state.engines.ReleaseAll();
    }

    // The release with its full length announced; no byte past `last` is ever sent.
    void Serve(httplib::Response& res, size_t last) {
        res.set_content_provider(release.size(), "application/octet-stream",
                                 [this, last](size_t offset, size_t length, httplib::DataSink& sink) {
                                     if (offset >= last) return false;  // the connection drops
                                     const size_t n = std::min({length, last - offset, size_t{16384}});
                                     return sink.write(release.data() + offset, n);
                                 });
    }
    // The update page offers version 3.12.1 with this link, checksum and signature.
    void Publish(const std::string& shareId, const std::string& checksum, const std::string& signature = {}) {
        state.infoPage.onlineVersion = "3.12.1";
        state.infoPage.permanentLink = server.Url("/share/link?shareid=" + shareId + "&uk=22");
        state.infoPage.checksum = checksum;
        state.infoPage.signature = signature;
    }
    // The program trusts `key` for updates from now on.
    void Trust(const std::string& key) {
        Endpoints endpoints = ActiveEndpoints();
        endpoints.updatePublicKey = key;
        SetActiveEndpoints(endpoints);
    }
    QString OldProgram() const { return QDir(programFolder).filePath("lanyue"); }
    QString Expected(const char* tail) const {
        return QDir(saveFolder)
            .filePath(QString::fromUtf8("DUZuzi(墨川)") + QString::fromStdString(TodayVersionTag()) + tail);
    }

    // Chooses the default name in the save folder, runs the two waits and the download to its end.
    void RunUpdate(UpdateDownloadWindow& window) {
        host.savePaths.push_back(QDir(saveFolder).filePath(QString::fromUtf8("DUZuzi(墨川).exe")));
        ASSERT_TRUE(window.Open());
        window.FirstWaitTick();
        window.StartTick();
        ASSERT_TRUE(WaitFor([&] { return !host.messages.empty(); }));
    }

    static QString Text(QWidget* window, const char* name) {
        auto* label = window->findChild<QLabel*>(QString::fromUtf8(name));
        return label ? label->text() : QStringLiteral("(none)");
    }
    static QTimer* Timer(QWidget* window, const char* name) {
        return window->findChild<QTimer*>(QString::fromUtf8(name));
    }

    std::string release;
    std::atomic<int> cutAnswers{0};
    test::TempDir dir;
    test::TestServer server;
    test::ScriptedHost host;
    AppState state;
    QString programFolder;
    QString saveFolder;
    QByteArray dataHome;
};

TEST_F(UpdateDownloadWindowTest, FormDialogAndTheTwoWaitsBeforeTheDownload) {
    Publish("33", "");
    UpdateDownloadWindow window(host, state, nullptr);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("正在下载最新版本（墨川专用下载器）"));
    EXPECT_EQ(window.size(), QSize(536, 128));
    EXPECT_EQ(Text(&window, "标签1"), "文件大小");
    EXPECT_EQ(Text(&window, "标签7"), "正在获取下载文件地址，请稍候....");
    EXPECT_EQ(Text(&window, "标签9"), " 保存到：");
    EXPECT_EQ(Timer(&window, "时钟5")->interval(), 100);
    EXPECT_TRUE(Timer(&window, "时钟5")->isActive());
    for (const char* idle : {"时钟1", "时钟2", "时钟3", "时钟7"})
        EXPECT_FALSE(Timer(&window, idle)->isActive()) << idle;

    // A name that ends in another extension loses those four characters all the same; a name
    // already taken gets the "1.exe" form.
    QFile taken(QDir(saveFolder).filePath("abc" + QString::fromStdString(TodayVersionTag()) + ".exe"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    host.savePaths.push_back(QDir(saveFolder).filePath("abc.zip"));
    ASSERT_TRUE(window.Open());
    ASSERT_EQ(host.saveDialogs.size(), 1u);
    EXPECT_EQ(host.saveDialogs[0].fileName, QString::fromUtf8("DUZuzi(墨川)"));
    EXPECT_EQ(host.saveDialogs[0].filter, "*.exe|*.*.exe");
    EXPECT_EQ(host.saveDialogs[0].defaultSuffix, "exe");
    const QString target =
        QDir(saveFolder).filePath("abc" + QString::fromStdString(TodayVersionTag()) + "1.exe");
    EXPECT_EQ(window.findChild<QLineEdit*>("编辑框7")->text(), target);
    EXPECT_EQ(Timer(&window, "时钟3")->interval(), 3000);
    EXPECT_TRUE(Timer(&window, "时钟3")->isActive());

    window.FirstWaitTick();
    EXPECT_FALSE(Timer(&window, "时钟3")->isActive());
    EXPECT_TRUE(Timer(&window, "时钟7")->isActive());
    EXPECT_EQ(Timer(&window, "时钟7")->interval(), 3000);

    window.StartTick();
    EXPECT_EQ(Text(&window, "标签1"), "正在获取下载地址");
    // The batch file is on disk before the download starts, naming the running program.
    const QString batchFile = QDir(programFolder).filePath("DEL.bat");
    const auto batch = SelfDeletionBatch(std::filesystem::canonical(OldProgram().toStdString()).string());
    ASSERT_TRUE(batch.has_value());
    EXPECT_EQ(ReadAll(batchFile), QByteArray::fromStdString(*batch));
    ASSERT_TRUE(WaitFor([&] { return !host.messages.empty(); }));
    EXPECT_EQ(ReadAll(target), QByteArray::fromStdString(release));

    // 时钟5 leaves the waiting strip while the percentage is empty, and takes it away once it shows.
    auto* waiting = window.findChild<QLabel*>("标签7");
    EXPECT_FALSE(waiting->isHidden());
    ASSERT_FALSE(Text(&window, "透明标签1").isEmpty()) << "the whole file shows its percentage";
    window.WaitingPicturesTick();
    for (const char* part : {"标签7", "图片框1", "图片框2", "图片框3"})
        EXPECT_TRUE(window.findChild<QLabel*>(part)->isHidden()) << part;
    EXPECT_FALSE(Timer(&window, "时钟5")->isActive());
}

// A whole file that matches the page (or a page without a checksum): the message, the new
// program started with the old program and the batch file handed over for removal, the end.
TEST_F(UpdateDownloadWindowTest, AVerifiedReleaseReplacesTheProgram) {
    for (const std::string checksum : {Sha256Hex(release), std::string()}) {
        SCOPED_TRACE(checksum.empty() ? "no checksum on the page" : "checksum on the page");
        host.messages.clear();
        host.replacements.clear();
        host.exitCodes.clear();
        QFile::remove(Expected(".exe"));
        Publish("33", checksum);
        UpdateDownloadWindow window(host, state, nullptr);
        window.show();
        RunUpdate(window);

        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, QString::fromUtf8("更新完成，新版本程序即将打开！！！"));
        EXPECT_EQ(host.messages[0].flags, MessageFlags::Information);
        EXPECT_EQ(host.messages[0].title, QString::fromUtf8("墨川  提示你！"));
        EXPECT_FALSE(window.isVisible());
        ASSERT_EQ(host.replacements.size(), 1u);
        EXPECT_EQ(host.replacements[0].newProgram, Expected(".exe"));
        EXPECT_EQ(host.replacements[0].oldProgram,
                  QString::fromStdString(std::filesystem::canonical(OldProgram().toStdString()).string()));
        EXPECT_EQ(host.replacements[0].batchFile, QDir(programFolder).filePath("DEL.bat"));
        EXPECT_EQ(host.exitCodes, std::vector<int>{0});
        EXPECT_EQ(ReadAll(Expected(".exe")), QByteArray::fromStdString(release));
        EXPECT_TRUE(QFileInfo(Expected(".exe")).permissions() & QFileDevice::ExeOwner);
    }
}

// A transfer the server cuts, and a whole file that is not the published release: nothing is
// started or deleted, the download goes, the old program and the window stay.
TEST_F(UpdateDownloadWindowTest, AnUnfinishedOrForeignFileIsRefused) {
    struct Case {
        const char* name;
        std::string share;
        std::string checksum;
        const char* says;
    };
    const Case cases[] = {
        {"cut transfer", "34", "", "更新未完成"},
        {"wrong checksum", "33", Sha256Hex("another program"), "校验失败"},
        {"longer than any update", "35", "", "更新文件过大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        Publish(c.share, c.checksum);
        UpdateDownloadWindow window(host, state, nullptr);
        window.show();
        RunUpdate(window);

        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_TRUE(host.messages[0].text.startsWith(QString::fromUtf8(c.says)))
            << host.messages[0].text.toStdString();
        EXPECT_EQ(Text(&window, "标签1"), QString::fromUtf8(c.says));
        EXPECT_TRUE(host.replacements.empty());
        EXPECT_TRUE(host.exitCodes.empty());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(ReadAll(OldProgram()), "the running program");
        EXPECT_TRUE(QDir(saveFolder).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(saveFolder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
        EXPECT_FALSE(QFile::exists(QDir(programFolder).filePath("DEL.bat")));

        window.close();  // the user leaves: the program ends
        EXPECT_EQ(host.exitCodes, std::vector<int>{0});
        host.exitCodes.clear();
    }
}

// With a trusted key, only a release signed by it is started; an unsigned or foreign one is
// refused like a wrong checksum: removed, nothing deleted, the old program keeps running.
TEST_F(UpdateDownloadWindowTest, WithATrustedKeyOnlyASignedReleaseIsStarted) {
    const test::SigningKey publisher;
    const test::SigningKey stranger;
    Trust(publisher.PublicKeyBase64());
    struct Case {
        const char* name;
        std::string signature;
        bool started;
    };
    const Case cases[] = {
        {"no signature on the page", "", false},
        {"a stranger's signature", stranger.SignRelease("3.12.1", release), false},
        {"garbled signature", "!!", false},
        {"a signature of the bare file", publisher.SignBase64(release), false},
        {"the publisher's signature for another version", publisher.SignRelease("3.11.13", release), false},
        {"the publisher's signature", publisher.SignRelease("3.12.1", release), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        host.exitCodes.clear();
        Publish("33", Sha256Hex(release), c.signature);
        UpdateDownloadWindow window(host, state, nullptr);
        window.show();
        RunUpdate(window);

        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.replacements.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(host.messages[0].text, QString::fromUtf8("更新完成，新版本程序即将打开！！！"));
            EXPECT_EQ(ReadAll(Expected(".exe")), QByteArray::fromStdString(release));
            break;
        }
        EXPECT_TRUE(host.messages[0].text.startsWith(QString::fromUtf8("签名无效：")))
            << host.messages[0].text.toStdString();
        EXPECT_EQ(Text(&window, "标签1"), QString::fromUtf8("签名无效"));
        EXPECT_TRUE(host.exitCodes.empty());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(ReadAll(OldProgram()), "the running program");
        EXPECT_TRUE(QDir(saveFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_FALSE(QFile::exists(QDir(programFolder).filePath("DEL.bat")));
        window.close();
        host.exitCodes.clear();
    }
}

// A failed update says what happened in Chinese only, and the window shows it: no waiting strip,
// no "正在获取…" beside the failure.
TEST_F(UpdateDownloadWindowTest, AFailedUpdateSaysSoInChineseAndShowsNoWaiting) {
    const std::string links[] = {
        server.Url("/share/gone"),                   // the share page is gone: no address
        server.Url("/share/link?shareid=34&uk=22"),  // the server cuts the release
    };
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        host.messages.clear();
        cutAnswers = 0;
        Publish("33", "");
        state.infoPage.permanentLink = link;
        UpdateDownloadWindow window(host, state, nullptr);
        window.show();
        RunUpdate(window);

        ASSERT_EQ(host.messages.size(), 1u);
        const QString text = host.messages[0].text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("更新未完成："))) << text.toStdString();
        for (QChar ch : text) EXPECT_FALSE(ch.isLetter() && ch.unicode() < 128) << text.toStdString();
        EXPECT_EQ(Text(&window, "标签1"), QString::fromUtf8("更新未完成"));
        for (const char* part : {"标签7", "图片框1", "图片框2", "图片框3"})
            EXPECT_TRUE(window.findChild<QLabel*>(part)->isHidden()) << part;
        EXPECT_TRUE(host.replacements.empty());
        window.close();
    }
}

// The save dialog follows the rule of every other window: the download folder, then the folder
// the last update was saved in.
TEST_F(UpdateDownloadWindowTest, TheSaveDialogOpensWhereTheOtherWindowsDo) {
    Publish("33", "");
    {
        UpdateDownloadWindow first(host, state, nullptr);
        host.savePaths.push_back(QDir(saveFolder).filePath(QString::fromUtf8("DUZuzi(墨川).exe")));
        ASSERT_TRUE(first.Open());
    }
    UpdateDownloadWindow second(host, state, nullptr);
    EXPECT_FALSE(second.Open());  // cancelled
    ASSERT_EQ(host.saveDialogs.size(), 2u);
    EXPECT_EQ(QDir(host.saveDialogs[1].initialFolder).canonicalPath(), QDir(saveFolder).canonicalPath());
}

// A program the package manager installed is never touched: the batch file goes into the data
// folder, the old program is not handed over, and the message says where the new one is.
TEST_F(UpdateDownloadWindowTest, APackagedInstallKeepsItsProgram) {
    host.runFolder = "/usr/bin";
    host.ownFileName = "env";
    Publish("33", Sha256Hex(release));
    UpdateDownloadWindow window(host, state, nullptr);
    RunUpdate(window);

    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].text.startsWith(QString::fromUtf8("更新完成，新版本程序即将打开！！！")));
    EXPECT_TRUE(host.messages[0].text.contains(QString::fromUtf8("新版本已保存到：") + Expected(".exe")));
    ASSERT_EQ(host.replacements.size(), 1u);
    EXPECT_EQ(host.replacements[0].newProgram, Expected(".exe"));
    EXPECT_TRUE(host.replacements[0].oldProgram.isEmpty());
    EXPECT_TRUE(host.replacements[0].batchFile.startsWith(QString::fromStdString(dir.File("data"))))
        << host.replacements[0].batchFile.toStdString();
    EXPECT_FALSE(QFile::exists("/usr/bin/DEL.bat"));
    EXPECT_EQ(host.exitCodes, std::vector<int>{0});
}

// 软件自动更新 hides the choice window and opens the download window; cancelling its save
// dialog ends the program without a download.
TEST_F(UpdateDownloadWindowTest, CancellingTheSaveDialogEndsTheProgram) {
    Publish("33", "");
    UpdateChoiceWindow choice(host, state, nullptr);
    choice.show();
    choice.findChild<QPushButton*>("按钮1")->click();
    EXPECT_FALSE(choice.isVisible());
    ASSERT_EQ(host.saveDialogs.size(), 1u);
    EXPECT_EQ(host.exitCodes, std::vector<int>{0});
    EXPECT_TRUE(host.replacements.empty());
    EXPECT_TRUE(QDir(saveFolder).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(programFolder).filePath("DEL.bat")));
}

}  // namespace
}  // namespace lanyue
