/*
 * Performs the forum sign-in and classifies the answer. OneClickSignIn loads the sign-in page,
 * takes its form hash, posts it in a fixed body and passes the reply to ReadSignInReply, which
 * tells the window what to show and whether to open the login page.
 */
#include "core/forum/sign_in.h"

#include "core/forum/forum_addresses.h"
#include "core/net/web_access.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

// These markers are pure ASCII, so they match a GB18030 page without going through Gbk.
constexpr const char* kHashLeft = R"(input type="hidden" name="formhash" value=")";
constexpr const char* kHashRight = R"(" />)";
constexpr const char* kMessageLeft = R"(<div class="c">)";
constexpr const char* kSignInLink = R"(<a href="plugin.php?id=mi_sign:sign")";
constexpr const char* kAlertLeft = "id=\"messagetext\" class=\"alert_info\">\n<p>";  // LF only, no CR

}  // namespace

const std::string& SignInMessageTitle() {
    static const std::string title = Gbk("来自网页的提示");
    return title;
}

std::string ReadFormHash(std::string_view page) {
    return TextBetween(page, kHashLeft, kHashRight);
}

std::string SignInBody(std::string_view formHash) {
    return "formhash=" + std::string(formHash) +
           "&qdxq=kx&qdmode=2&todaysay=%E5%B0%BC%E7%8E%9B%E5%95%8A%E3%80%82&fastreply=1";
}

SignInResult ReadSignInReply(std::string_view reply) {
    static const std::string kExclamation = Gbk("！");
    SignInResult r;
    // Each attempt overwrites r.text, so it ends up empty when nothing matches. The order matters:
    // the first two share a left marker, and the link is tried only when no text ending in "！" was
    // found.
    if (r.text = TextBetween(reply, kMessageLeft, kExclamation); !r.text.empty()) {
        r.form = SignInForm::Sentence;
    } else if (r.text = TextBetween(reply, kMessageLeft, kSignInLink); !r.text.empty()) {
        r.form = SignInForm::SentenceBeforeLink;
    } else if (r.text = TextBetween(reply, kAlertLeft, "<"); !r.text.empty()) {
        r.form = SignInForm::Alert;
        r.openLoginPage = true;
    }
    r.showMessage = r.form != SignInForm::None;
    return r;
}

SignInResult OneClickSignIn() {
    const std::string page = FetchPageText(ForumAddress(ForumHost::Board, forum_path::kSignInPage));
    // A page without a hash does not stop the request: the body then starts "formhash=&" and the
    // reply decides the outcome.
    const std::string body = SignInBody(ReadFormHash(page));
    const std::string reply = UpToZero(
        WebAccess(ForumAddress(ForumHost::Board, forum_path::kSignInPost), {.method = 1, .postText = body}));
    return ReadSignInReply(reply);
}

}  // namespace lanyue
