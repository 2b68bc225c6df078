#include <gtest/gtest.h>

#include <fstream>

#include "core/rom_test_pages.h"
#include "core/text/gbk.h"
#include "run_cli.h"
#include "support/range_file_server.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

const char* const kUpdatePage =
    "<div>DUZuzi版本：3.11.12--DUZuzi更新信息1：新增红米联通版-DUZuzi更新信息10：完--"
    "ROM更新下载连接+pan.example.com/s/1abcd+ROM滚动条信息：欢迎--</div>";

// Filler of about `bytes` bytes, as a page may carry before what a reader looks for.
std::string Filler(size_t bytes) {
    const std::string line = "<li class=\"ad\">小米手机 广告 MIUI 论坛</li>\n";
    std::string out;
    out.reserve(bytes + line.size());
    while (out.size() < bytes) out += line;
    return out;
}

// Malformed UTF-8: a lone continuation byte, an overlong slash, a surrogate, bytes never used,
// and a character cut short.
const std::string kBrokenUtf8 = "\x80 \xC0\xAF \xED\xA0\x80 \xFE\xFF \xE5\xB0";

// The list page and the update page come from one local server, whatever the test puts there.
class BadPages : public ::testing::Test {
protected:
    void SetUp() override {
        server_.http.Get("/list-169-1-3-1-1-2", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(listPage_, "text/html");
        });
        server_.http.Get("/update", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(updatePage_, "text/html");
        });
        server_.Start();
        std::ofstream(endpoints_) << "rom_site=" << server_.Base() << "\nupdate_page=" << server_.Base()
                                  << "/update\nconnection_test=" << server_.Base() << "/\n";
    }
    test::CliResult Run(const std::vector<std::string>& args) {
        auto r =
            test::RunCli(args, {{"LANYUE_ENDPOINTS", endpoints_}, {"XDG_DATA_HOME", dir_.Path().string()}});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }

    test::TempDir dir_;
    std::string endpoints_ = dir_.File("endpoints");
    std::string listPage_;
    std::string updatePage_ = kUpdatePage;
    test::TestServer server_;
};

// The releases of a roms --json output, without the latest line.
std::string EntriesOf(const std::string& out) {
    const auto at = out.find("\"entries\"");
    return at == std::string::npos ? out : out.substr(at);
}

// Every page gives either the releases the clean page gives or none. A page in GB18030 still
// shows its latest version, which the page writes in ASCII between ASCII markers.
TEST_F(BadPages, ListPagesGiveTheirReleasesOrNothing) {
    const std::string clean = test::FixturePage("mi2_stable.html");
    const std::vector<std::string> roms{"roms", "mi2", "stable", "--json"};
    listPage_ = clean;
    const std::string releases = Run(roms).out;
    ASSERT_NE(releases.find("JLB22.0"), std::string::npos) << releases;
    listPage_ = "";
    const std::string nothing = Run(roms).out;
    ASSERT_EQ(nothing.find("JLB"), std::string::npos) << nothing;

    const auto body = clean.find("<body");
    ASSERT_NE(body, std::string::npos);
    std::string broken = clean;
    broken.insert(body, kBrokenUtf8);
    broken += kBrokenUtf8;
    const std::string gb = Utf8ToGb18030(clean);
    struct Case {
        const char* name;
        std::string page;
        bool readable;
    };
    const Case cases[] = {
        {"5 MB before the releases", clean.substr(0, body) + Filler(5 << 20) + clean.substr(body), true},
        {"5 MB after the releases", clean + Filler(5 << 20), true},
        {"5 MB of random bytes", test::RandomBytes(5 << 20, 51), false},
        {"broken UTF-8 around the releases", broken, true},
        {"GB18030 instead of UTF-8", gb, false},
        {"broken GB18030: cut inside a character, stray lead bytes",
         gb.substr(0, gb.size() / 2 + 1) + "\x81\xFE\x81", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        listPage_ = c.page;
        const std::string out = Run(roms).out;
        if (c.readable) {
            EXPECT_EQ(out, releases);
        } else {
            EXPECT_EQ(EntriesOf(out), EntriesOf(nothing));
        }
    }
}

TEST_F(BadPages, UpdatePagesGiveTheirValuesOrNothing) {
    const std::vector<std::string> info{"info", "--json"};
    const std::string values = Run(info).out;
    ASSERT_NE(values.find("3.11.12"), std::string::npos) << values;
    updatePage_ = "";
    const std::string nothing = Run(info).out;
    ASSERT_EQ(nothing.find("3.11.12"), std::string::npos) << nothing;

    const std::string gb = Utf8ToGb18030(kUpdatePage);
    struct Case {
        const char* name;
        std::string page;
        bool readable;
    };
    const Case cases[] = {
        {"5 MB before the values", Filler(5 << 20) + kUpdatePage, true},
        {"5 MB of random bytes", test::RandomBytes(5 << 20, 52), false},
        {"broken UTF-8 around the values", kBrokenUtf8 + kUpdatePage + kBrokenUtf8, true},
        {"broken GB18030", gb.substr(0, gb.size() - 1) + "\x81", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updatePage_ = c.page;
        EXPECT_EQ(Run(info).out, c.readable ? values : nothing);
    }
}

}  // namespace
}  // namespace lanyue
