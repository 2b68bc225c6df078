#pragma once

#include <string>
#include <string_view>

namespace lanyue {

// Which of the forum's answers to a sign-in matched, in the order they are tried.
enum class SignInForm {
    None,                // nothing matched: nothing is shown
    Sentence,            // <div class="c"> .. "！" (the "！" is not part of the text)
    SentenceBeforeLink,  // <div class="c"> .. <a href="plugin.php?id=mi_sign:sign"
    Alert,               // the forum's alert block: not signed in
};

// What the window does with a sign-in answer. Texts are GB18030, as extracted (markup
// between the markers stays).
struct SignInResult {
    SignInForm form = SignInForm::None;
    std::string text;
    bool showMessage = false;    // a message box: `text`, OK only, no icon, SignInMessageTitle()
    bool openLoginPage = false;  // afterwards the browser goes to the board's login page
};

// The message box title of a sign-in result: "来自网页的提示" (GB18030).
[[nodiscard]] const std::string& SignInMessageTitle();

// The form hash of the sign-in page, empty when the page has none (not signed in).
[[nodiscard]] std::string ReadFormHash(std::string_view signInPage);

// The sign-in form body for a hash, sent exactly as it is (not encoded again).
[[nodiscard]] std::string SignInBody(std::string_view formHash);

// Reads the forum's answer to the sign-in POST; the first form with a non-empty text wins.
[[nodiscard]] SignInResult ReadSignInReply(std::string_view reply);

// The daily sign-in: reads the board's sign-in page for its form hash, posts the form
// through WebAccess with its default headers and the per-user cookie jar, and reads the
// answer. Blocks for two requests.
[[nodiscard]] SignInResult OneClickSignIn();

}  // namespace lanyue
