/*
 * Checks the readers that pull values out of forum pages by searching for fixed markers, and the
 * texts built from those values. Pages are written in UTF-8, turned into the forum's encoding by
 * Gbk, read, and converted back with Gb18030ToUtf8 for comparison. A marker that is not found
 * gives an empty value or the None form instead of an error, so many cases here expect empty
 * strings. The markers depend on exact blanks, line ends and tag endings, and the test pages must
 * keep them to the character.
 */
#include <gtest/gtest.h>

#include "core/forum/forum_credits.h"
#include "core/forum/reminder.h"
#include "core/forum/sign_in.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

// The user name marker ends in exactly this many blanks; fewer or more leave the name empty.
const std::string kSixteen(16, ' ');

// A credit page shaped like the forum's template, in UTF-8 for writing; tests convert it.
std::string MemberPage(const std::string& blanks = kSixteen, const std::string& group = "小米粉丝") {
    // The name marker is made of the end of the onerror image and the blanks placed right after
    // it, so nothing may come between them. The blank after the name, like the one after each
    // credit, ends the value.
    return "<div class=\"avt\"><a href=\"home.php?mod=space&uid=1\"><img "
           "src=\"http://avatar.bbs.example.com/data/avatar/000/00/00/01_avatar_small.jpg\" "
           "onerror=\"this.onerror=null;this.src='http://avatar.bbs.example.com/images/noavatar_small.gif'\" "
           "/>" +
           blanks +
           "墨川 </a></div>\n<ul><li><em>经验: </em>1234 </li><li><em>积分: </em>567 </li>"
           "<li><em>威望: </em>12 </li><li><em>掌声: </em>3 </li><li><em>米粒: </em>89 </li>"
           "<li><em>活动币: </em>5 </li></ul>\n<p><a href=\"home.php?mod=spacecp&ac=usergroup\">用户组: " +
           group + "</a></p>";
}

TEST(ForumCredits, ReadsEveryValueBetweenItsMarkers) {
    struct Case {
        const char* what;
        std::string page;
        std::string avatar, name, group;
        std::array<std::string, 6> credits;
    };
    // The slots follow this fixed label order, not the order on the page: the last case puts 积分
    // before 经验, yet its values land in slots 1 and 0.
    const std::array<std::string, 6> counts = {"1234", "567", "12", "3", "89", "5"};
    const std::string avatar = "bbs.example.com/data/avatar/000/00/00/01_avatar_small.jpg";
    // With seventeen blanks the marker does match, but the value then starts with a blank and ends
    // at once. A line feed does not end a credit, hence "12\n34", and the final 7 is lost because
    // no blank follows it. The group is not cut at blanks, so its font markup survives whole.
    const Case cases[] = {
        {"a member's page", MemberPage(), avatar, "墨川", "小米粉丝", counts},
        {"fifteen blanks: the name marker is not there", MemberPage(std::string(15, ' ')), avatar, "",
         "小米粉丝", counts},
        {"seventeen blanks: the marker is followed at once by a blank", MemberPage(std::string(17, ' ')),
         avatar, "", "小米粉丝", counts},
        {"the group keeps its markup", MemberPage(kSixteen, "<font color=\"#FF0000\">版主</font>"), avatar,
         "墨川", "<font color=\"#FF0000\">版主</font>", counts},
        {"a guest page without any marker",
         "<div id=\"messagetext\">您需要先登录才能继续本操作</div>",
         "",
         "",
         "",
         {}},
        {"a value runs to the first blank after its marker, wherever it is",
         "<em>经验: </em>12\n34 x <em>米粒: </em>7",
         "",
         "",
         "",
         {"12\n34", "", "", "", "", ""}},
        {"markers are searched without regard to ASCII case",
         "<EM>积分: </Em>x <EM>经验: </EM>9 ",
         "",
         "",
         "",
         {"9", "x", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        // The fields stay in the forum's encoding, so each is converted before it is compared with
        // the UTF-8 expectation.
        ForumCredits got = ReadForumCredits(Gbk(c.page));
        EXPECT_EQ(Gb18030ToUtf8(got.avatarPath), c.avatar) << c.what;
        EXPECT_EQ(Gb18030ToUtf8(got.userName), c.name) << c.what;
        EXPECT_EQ(Gb18030ToUtf8(got.userGroup), c.group) << c.what;
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(Gb18030ToUtf8(got.credits[i]), c.credits[i]) << c.what << " " << i;
    }
}

TEST(ForumCredits, UserNameMarkerIsTwentyFourCharacters) {
    // Eight characters of markup and sixteen blanks make the 24. This pins the marker itself, so a
    // change to it shows up here and not just as missing names.
    EXPECT_EQ(UserNameMarker(), "gif'\" />                ");
    EXPECT_EQ(UserNameMarker().size(), 24u);
}

TEST(ForumCredits, LabelsCarryTheirUnevenPrefixes) {
    ForumCredits filled = ReadForumCredits(Gbk(MemberPage()));
    ForumCreditsLabels labels = CreditsLabels(filled);
    EXPECT_EQ(Gb18030ToUtf8(labels.userName), "你的用户名：  墨川");
    EXPECT_EQ(Gb18030ToUtf8(labels.userGroup), "你的用户组：  小米粉丝");
    // The spacing is part of the expected text: two blanks follow the wide colon of the name and
    // group, none follows the first five credit colons, and one follows 活动币.
    const char* const expected[] = {"经验:1234", "积分:567", "威望:12", "掌声:3", "米粒:89", "活动币: 5"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Gb18030ToUtf8(labels.credits[i]), expected[i]);

    // An empty page still gives complete labels, each being its prefix with nothing after it.
    ForumCreditsLabels empty = CreditsLabels(ReadForumCredits(""));
    EXPECT_EQ(Gb18030ToUtf8(empty.userName), "你的用户名：  ");
    EXPECT_EQ(Gb18030ToUtf8(empty.userGroup), "你的用户组：  ");
    const char* const prefixes[] = {"经验:", "积分:", "威望:", "掌声:", "米粒:", "活动币: "};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Gb18030ToUtf8(empty.credits[i]), prefixes[i]);
}

TEST(ForumReminder, CountAndAvatar) {
    struct Case {
        std::string page, countText, avatar;
    };
    // The count must follow 提醒 directly: the (7) after 消息 is ignored. Without a count the text is
    // still a pair of brackets, the same as for an empty count. The avatar path begins after
    // "avatar." in the image address.
    const Case cases[] = {
        {"<img src=\"http://avatar.x.com/a.jpg\" /><a id=\"myprompt\">提醒(3)</a>", "(3)", "x.com/a.jpg"},
        {"<a>提醒()</a>", "()", ""},
        {"<a>消息</a> (7)", "()", ""},
        {"", "()", ""},
    };
    for (const auto& c : cases) {
        ReminderReading r = ReadReminder(Gbk(c.page));
        EXPECT_EQ(Gb18030ToUtf8(ReminderCountText(r)), c.countText) << c.page;
        EXPECT_EQ(r.avatarPath, c.avatar) << c.page;
    }
}

TEST(SignIn, FormHashAndBody) {
    const std::string page = R"(<form><input type="hidden" name="formhash" value="3f2a9c1d" /></form>)";
    EXPECT_EQ(ReadFormHash(page), "3f2a9c1d");
    EXPECT_EQ(ReadFormHash("<p>guest</p>"), "");
    // The value ends at a quote, a blank and a self-closing bracket. This tag closes without the
    // blank and slash, so the hash is empty even though a value is there.
    EXPECT_EQ(ReadFormHash(R"(<input type="hidden" name="formhash" value="x">)"), "")
        << "the end marker differs";
    // Only the hash varies; the remaining fields are fixed and already percent-encoded. An empty
    // hash is not rejected here but yields a body with an empty formhash field.
    EXPECT_EQ(SignInBody("3f2a9c1d"),
              "formhash=3f2a9c1d&qdxq=kx&qdmode=2&todaysay=%E5%B0%BC%E7%8E%9B%E5%95%8A%E3%80%82&fastreply=1");
    EXPECT_EQ(SignInBody(""),
              "formhash=&qdxq=kx&qdmode=2&todaysay=%E5%B0%BC%E7%8E%9B%E5%95%8A%E3%80%82&fastreply=1");
}

TEST(SignIn, ReplyFormsInOrder) {
    struct Case {
        const char* what;
        std::string reply;
        SignInForm form;
        std::string text;
    };
    const std::string link = R"(<a href="plugin.php?id=mi_sign:sign">返回</a>)";
    // The line feed between the block and its paragraph belongs to the marker, which is why the
    // same text with CR LF is expected to give None.
    const std::string alert =
        "<div id=\"messagetext\" class=\"alert_info\">\n<p>您需要先登录才能继续本操作</p>";
    // Forms are tried in a fixed order, whatever their position on the page: text up to the wide
    // ！, then text up to the sign-in link, then the alert block. An empty result counts as no
    // match, so a block that starts with ！ falls through to the second form, which keeps that ！ as
    // its text. The alert case followed by a message block shows that the later block still wins.
    const Case cases[] = {
        {"a sentence: its ！ is dropped", R"(<div class="c">您今天已经签到过了！</div>)",
         SignInForm::Sentence, "您今天已经签到过了"},
        {"the first form wins over the second", "<div class=\"c\">已签到！ " + link, SignInForm::Sentence,
         "已签到"},
        {"no ！: up to the sign-in link, blank and markup kept",
         "<div class=\"c\">恭喜你签到成功，<b>米粒 5</b>。 " + link, SignInForm::SentenceBeforeLink,
         "恭喜你签到成功，<b>米粒 5</b>。 "},
        {"an empty first form gives way to the second", "<div class=\"c\">！" + link,
         SignInForm::SentenceBeforeLink, "！"},
        {"an ASCII ! is no end", R"(<div class="c">Done!</div>)", SignInForm::None, ""},
        {"the alert block, LF between its parts", alert, SignInForm::Alert, "您需要先登录才能继续本操作"},
        {"the alert block with CR LF does not match",
         "<div id=\"messagetext\" class=\"alert_info\">\r\n<p>您需要先登录才能继续本操作</p>",
         SignInForm::None, ""},
        {"a message block wins over the alert", alert + "<div class=\"c\">好！", SignInForm::Sentence, "好"},
        {"nothing known", "<html><body>502 Bad Gateway</body></html>", SignInForm::None, ""},
        {"empty reply", "", SignInForm::None, ""},
    };
    for (const auto& c : cases) {
        SignInResult r = ReadSignInReply(Gbk(c.reply));
        EXPECT_EQ(r.form, c.form) << c.what;
        EXPECT_EQ(Gb18030ToUtf8(r.text), c.text) << c.what;
        // Both flags follow from the form alone: any recognised reply is shown, and just the alert
        // also opens the login page. An unknown reply, such as a gateway error, does neither.
        EXPECT_EQ(r.showMessage, c.form != SignInForm::None) << c.what;
        EXPECT_EQ(r.openLoginPage, c.form == SignInForm::Alert) << c.what;
    }
    EXPECT_EQ(Gb18030ToUtf8(SignInMessageTitle()), "来自网页的提示");
}

}  // namespace
}  // namespace lanyue
