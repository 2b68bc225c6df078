/*
 * Runs lanyue-cli as a whole program and checks the exit code, standard output and error text of
 * its `roms`, `info` and `--version` commands. The fixture serves a stable mi2 list page and an
 * update page from one local server, and each run learns that server's address from an endpoints
 * file named in its environment. A test that needs another page or address must set it up before
 * its Run call, because the pages are fetched while the program runs. JSON output is mostly
 * compared as exact text, so key order and spacing count, while tables are searched for telling
 * parts.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/rom_test_pages.h"
#include "core/version.h"
#include "run_cli.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

// The texts numbered 3 to 9 are absent on purpose, so `info` has gaps to fill with empty strings.
// The download link has no scheme, and the marquee holds quotes, a backslash and a CR LF, which
// the JSON output has to escape. For mi3 there is only a first column, and only its card-flash
// half.
const char* const kUpdatePage =
    "<div>DUZuzi版本：3.11.12--DUZuzi更新信息1：新增红米联通版-DUZuzi更新信息2：修正 \"下载\"-"
    "DUZuzi更新信息10：完--ROM更新下载连接+pan.example.com/s/1abcd+"
    "ROM滚动条信息：欢迎 \"澜岳\" C:\\rom\r\n第二行--"
    "小米3开第一列周期和更新日期：4.1.10--小米3开第一列卡刷下载地址：http://d.example.com/"
    "miui_MI3_4.1.10.zip--"
    "小米3开第一列卡刷文件名：MI3_4.1.10--</div>";

// The ROM site and the update page on one local server; lanyue-cli reaches them
// through an endpoints file.
class CliTest : public ::testing::Test {
protected:
    // The endpoints file is written last, since it needs the base address of the started server.
    void SetUp() override {
        // The handler reads stablePage_ at each request instead of keeping a copy, so a test can
        // still edit the page after SetUp.
        server_.http.Get("/list-169-1-3-1-1-2", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(stablePage_, "text/html");
        });
        server_.http.Get("/update", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kUpdatePage, "text/html; charset=utf-8");
        });
        server_.Start();
        endpoints_ = WriteEndpoints(server_.Base());
    }
    // Each call writes a new numbered file, so a test can make a second one without changing the
    // default in endpoints_. The temporary stream is closed at the end of its statement, so the
    // text is on disk before the path is returned.
    std::string WriteEndpoints(const std::string& base) {
        std::string path = dir_.File("endpoints-" + std::to_string(++files_));
        std::ofstream(path) << "# test server\nrom_site=" << base << "\nupdate_page=" << base
                            << "/update\nconnection_test=" << base << "/\n";
        return path;
    }
    // An empty `endpoints` selects the fixture's own file, so a test of a missing file has to pass
    // a real path that does not exist.
    test::CliResult Run(const std::vector<std::string>& args, const std::string& endpoints = {}) {
        return test::RunCli(args, {{"LANYUE_ENDPOINTS", endpoints.empty() ? endpoints_ : endpoints},
                                   {"XDG_DATA_HOME", dir_.Path().string()}});
    }

    test::TempDir dir_;
    std::string stablePage_ = test::FixturePage("mi2_stable.html");  // set before a run, read by the server
    // Declared after stablePage_ and so destroyed before it: the page outlives the server whose
    // handler refers to it.
    test::TestServer server_;
    std::string endpoints_;
    int files_ = 0;
};

// Nothing is escaped here, so the arguments must be free of quotes and backslashes.
std::string JsonEntry(const std::string& version, const std::string& date, const std::string& lineUrl,
                      const std::string& lineFile, const std::string& cardUrl, const std::string& cardFile) {
    return "{\"version\": \"" + version + "\", \"date\": \"" + date + "\", \"lineUrl\": \"" + lineUrl +
           "\", \"lineFile\": \"" + lineFile + "\", \"cardUrl\": \"" + cardUrl + "\", \"cardFile\": \"" +
           cardFile + "\"}";
}

// The file names are shorter than the last part of the addresses: for JLB22.0,
// "aries_images_JLB22.0_4.1_cn.exe" is listed as "images_JLB22.0_4.1_cn", and
// "miui_MI2_JLB22.0_4.1.zip" as "MI2_JLB22.0_4.1".
std::string Mi2Entry(const std::string& v, const std::string& date) {
    return JsonEntry(v, date, "http://bigota.example.com/" + v + "/aries_images_" + v + "_4.1_cn.exe",
                     "images_" + v + "_4.1_cn",
                     "http://bigota.example.com/" + v + "/miui_MI2_" + v + "_4.1.zip", "MI2_" + v + "_4.1");
}

// A column without a package still takes its place in the list, with every text empty.
const std::string kEmptyEntry = JsonEntry("", "", "", "", "", "");

TEST_F(CliTest, RomsJsonFromTheListPage) {
    auto r = Run({"roms", "mi2", "stable", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "{\"model\": \"mi2\", \"channel\": \"stable\", \"latest\": \"最新稳定版：JLB22.0\", \"entries\": [" +
            Mi2Entry("JLB22.0", "2014-01-10") + ", " + Mi2Entry("JLB21.0", "2013-12-20") + ", " +
            Mi2Entry("JLB20.0", "2013-12-02") + ", " + Mi2Entry("JLB19.0", "2013-11-15") + "]}\n");
    EXPECT_EQ(r.err, "");
}

// Sizes come from the package servers themselves: here the list page points at this server, which
// knows every package but the last column's card-flash one.
TEST_F(CliTest, RomsSizesAskEachPackagesServer) {
    const std::string remote = "http://bigota.example.com";
    // The search can go on from the same position because the local address put there does not
    // contain the remote one. This must come before the run, which takes the package addresses
    // from the page.
    for (size_t at = stablePage_.find(remote); at != std::string::npos; at = stablePage_.find(remote, at))
        stablePage_.replace(at, remote.size(), server_.Base());
    // JLB<n>.0: the line-flash package has n * 1000 + 1 bytes, the card-flash one n * 1000 + 2.
    server_.http.Get(R"(/JLB(\d+)\.0/(aries_images|miui_MI2)_.*)", [](const httplib::Request& req,
                                                                      httplib::Response& res) {
        const int n = std::stoi(req.matches[1]);
        const bool card = req.matches[2] == "miui_MI2";
        if (n == 19 && card) {
            res.status = 404;
            return;
        }
        res.set_content(std::string(n * 1000 + (card ? 2 : 1), 'p'), "application/octet-stream");
    });
    auto r = Run({"roms", "mi2", "stable", "--json", "--sizes"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string base = server_.Base();
    auto entry = [&](const std::string& v, const std::string& date, const std::string& lineSize,
                     const std::string& cardSize) {
        // The size keys belong inside the object, so its closing brace is cut off and put back
        // after them.
        const std::string json = JsonEntry(
            v, date, base + "/" + v + "/aries_images_" + v + "_4.1_cn.exe", "images_" + v + "_4.1_cn",
            base + "/" + v + "/miui_MI2_" + v + "_4.1.zip", "MI2_" + v + "_4.1");
        return json.substr(0, json.size() - 1) + ", \"lineSize\": " + lineSize +
               ", \"cardSize\": " + cardSize + "}";
    };
    EXPECT_EQ(
        r.out,
        "{\"model\": \"mi2\", \"channel\": \"stable\", \"latest\": \"最新稳定版：JLB22.0\", \"entries\": [" +
            entry("JLB22.0", "2014-01-10", "22001", "22002") + ", " +
            entry("JLB21.0", "2013-12-20", "21001", "21002") + ", " +
            entry("JLB20.0", "2013-12-02", "20001", "20002") + ", " +
            entry("JLB19.0", "2013-11-15", "19001", "null") + "]}\n");

    // The table shows them beside the file names; an empty column has no address to ask.
    auto table = Run({"roms", "mi2", "stable", "--sizes"});
    EXPECT_EQ(table.exitCode, 0) << table.err;
    // 22001 bytes / 1048576 is about 0.021, shown as 0.02 MB. The package answered with 404 is
    // null in JSON but a "size unknown" text in the table; neither makes the command fail.
    EXPECT_NE(table.out.find("线刷：images_JLB22.0_4.1_cn  0.02 MB  " + base), std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("卡刷：MI2_JLB19.0_4.1  大小未知  " + base), std::string::npos) << table.out;

    // The line-flash size is null because that address is empty, the card-flash one because no
    // size could be had from its server.
    auto fallback = Run({"roms", "mi3", "dev", "--json", "--sizes"});  // no page; nothing reachable
    EXPECT_EQ(fallback.exitCode, 0) << fallback.err;
    EXPECT_NE(fallback.out.find("\"cardFile\": \"MI3_4.1.10\", \"lineSize\": null, \"cardSize\": null}"),
              std::string::npos)
        << fallback.out;
}

// The update page's "4.1.10" becomes the version, although its label speaks of a date, and the
// date stays empty. With no list page the "latest" text is only its prefix, and the three columns
// the page does not mention are empty entries.
TEST_F(CliTest, RomsFallsBackToTheFreshlyReadInformationPage) {
    auto r = Run({"roms", "mi3", "dev", "--json"});  // no development page: 404
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"model\": \"mi3\", \"channel\": \"dev\", \"latest\": \"最新开发版：\", \"entries\": [" +
                  JsonEntry("4.1.10", "", "", "", "http://d.example.com/miui_MI3_4.1.10.zip", "MI3_4.1.10") +
                  ", " + kEmptyEntry + ", " + kEmptyEntry + ", " + kEmptyEntry + "]}\n");
}

TEST_F(CliTest, RomsPlainTable) {
    auto r = Run({"roms", "mi2", "stable"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("小米2/小米2S"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("最新稳定版：JLB22.0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("第四列"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("http://bigota.example.com/JLB19.0/miui_MI2_JLB19.0_4.1.zip"), std::string::npos)
        << r.out;
}

TEST_F(CliTest, RomsTableDropsControlCharactersOfThePage) {
    // A page that tries to clear the screen and retitle the terminal through its texts.
    std::string page = test::FixturePage("mi2_stable.html");
    // The replacement splits the version text, so the search does not find it again. The last four
    // bytes are GB18030: 81 30 81 30 is U+0080, and 81 30 83 37 lies 2 * 10 + 7 = 27 places
    // further, at U+009B, a one-character form of ESC [.
    for (size_t at = page.find("JLB22.0"); at != std::string::npos; at = page.find("JLB22.0", at + 1))
        page.replace(at, 7, "JLB\x1b[2J22\x1b]0;x\x07.0\r\x81\x30\x83\x37");  // last: U+009B
    server_.http.Get("/list-169-1-3-1-1-1", [page](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html");
    });
    auto r = Run({"roms", "mi2", "dev"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (char ch : r.out) {
        // Without the cast, a signed char would make the bytes of Chinese text negative and fail
        // the comparison with 0x20.
        const auto c = static_cast<unsigned char>(ch);
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F)) << "control byte " << int(c) << " in " << r.out;
    }
    // In UTF-8 U+009B is C2 9B, two bytes that the loop above accepts, so it needs a check of its
    // own.
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos) << r.out;
    // Only the control characters go; the printable rest of each sequence stays, so the text is
    // still recognisable.
    EXPECT_NE(r.out.find("JLB[2J22]0;x.0"), std::string::npos) << r.out;
}

TEST_F(CliTest, InfoJsonAndPlain) {
    auto r = Run({"info", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "{\"onlineVersion\": \"3.11.12\", \"updateLines\": [\"新增红米联通版\", \"修正 \\\"下载\\\"\", \"\", "
        "\"\", \"\", \"\", \"\", \"\", \"\", \"完\"], \"permanentLink\": \"http://pan.example.com/s/1abcd\", "
        "\"marquee\": \"欢迎 \\\"澜岳\\\" C:\\\\rom\\r\\n第二行\"}\n");

    auto plain = Run({"info"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out.find("3.11.12"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("软件永久更新网址：http://pan.example.com/s/1abcd\n"), std::string::npos)
        << plain.out;
}

// The version comes before any endpoints file is read: a broken one does not stop it.
TEST_F(CliTest, VersionIsTheProgramVersion) {
    // The same unknown key makes `roms` exit with 2 in BadInputExitsWithTwo.
    const std::string unknownKey = dir_.File("bad-endpoints-version");
    std::ofstream(unknownKey) << "rom_mirror=http://x\n";
    auto r = Run({"--version"}, unknownKey);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kProgramVersion) + "\n");
}

TEST_F(CliTest, NoNetworkGivesEmptyValues) {
    const std::string closed = WriteEndpoints("http://127.0.0.1:1");
    auto info = Run({"info", "--json"}, closed);
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.out,
              "{\"onlineVersion\": \"\", \"updateLines\": [\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", "
              "\"\", \"\"], "
              "\"permanentLink\": \"http://\", \"marquee\": \"\"}\n");

    auto roms = Run({"roms", "redmi-cm", "dev", "--json"}, closed);
    EXPECT_EQ(roms.exitCode, 0);
    EXPECT_EQ(
        roms.out,
        "{\"model\": \"redmi-cm\", \"channel\": \"dev\", \"latest\": \"抱歉，没有符合条件的ROM包下载\", "
        "\"entries\": [" +
            kEmptyEntry + ", " + kEmptyEntry + ", " + kEmptyEntry + ", " + kEmptyEntry + "]}\n");
}

TEST_F(CliTest, BadInputExitsWithTwo) {
    const std::string unknownKey = dir_.File("bad-endpoints");
    std::ofstream(unknownKey) << "rom_site=http://127.0.0.1:1\nrom_mirror=http://x\n";
    struct Case {
        std::vector<std::string> args;
        std::string endpoints;
        std::string mention;
    };
    // In turn: an unknown model, an unknown channel, an unknown key in the endpoints file, and an
    // endpoints file that does not exist. `mention` is the word the error must name.
    const Case cases[] = {
        {{"roms", "mi4", "dev"}, "", "mi4"},
        {{"roms", "mi2", "beta", "--json"}, "", "beta"},
        {{"roms", "mi2", "stable"}, unknownKey, "rom_mirror"},
        {{"info"}, dir_.File("missing"), "missing"},
    };
    for (const auto& c : cases) {
        auto r = Run(c.args, c.endpoints);
        EXPECT_EQ(r.exitCode, 2) << c.mention;
        EXPECT_EQ(r.out, "") << c.mention;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
        // The first line break must be the last character. For empty error text both sides would
        // equal npos, so it is the check for `mention` that demands a message.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
    // Leaving out the channel counts as bad input too.
    EXPECT_EQ(Run({"roms", "mi2"}).exitCode, 2);
}

}  // namespace
}  // namespace lanyue
