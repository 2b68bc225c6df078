/*
 * Shows the member's forum credits or performs the daily sign-in, depending on the nested
 * subcommand. The core functions fetch the page and return GB18030 text, which is turned into
 * UTF-8 here just before output. JSON output goes through JsonString and terminal output through
 * Printable, so each path deals with control characters in its own way. The outcome of a sign-in
 * is told by the exit code.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "core/forum/forum_addresses.h"
#include "core/forum/forum_credits.h"
#include "core/forum/sign_in.h"
#include "core/text/gbk.h"

namespace lanyue::cli {
namespace {

// Promised in the help text of sign-in, apart from 2, which means that the forum gave no answer.
constexpr int kNotSignedIn = 3;

// Page text on a terminal: control bytes other than line ends and tabs are dropped, so
// a page cannot move the cursor or retitle the terminal.
std::string Printable(const std::string& gb) {
    std::string out = Gb18030ToUtf8(gb);
    // Filtering comes after the conversion: in UTF-8 a byte below 0x80 is a whole ASCII character,
    // so dropping one cannot split a longer character.
    std::erase_if(out, [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F;
    });
    return out;
}

int RunCredits(bool json) {
    const ForumCredits credits = FetchForumCredits();
    if (json) {
        std::string out = "{\"userName\": " + JsonString(Gb18030ToUtf8(credits.userName)) +
                          ", \"userGroup\": " + JsonString(Gb18030ToUtf8(credits.userGroup)) +
                          ", \"avatarPath\": " + JsonString(Gb18030ToUtf8(credits.avatarPath)) +
                          ", \"credits\": {";
        // Names and values are paired by position, so the order of kCreditNames must match the
        // order of the fetched credits. The values stay JSON strings, as the page wrote them.
        for (size_t i = 0; i < credits.credits.size(); ++i)
            out += (i > 0 ? ", " : "") + JsonString(kCreditNames[i]) + ": " +
                   JsonString(Gb18030ToUtf8(credits.credits[i]));
        std::cout << out << "}}\n";
        return 0;
    }
    const ForumCreditsLabels labels = CreditsLabels(credits);
    std::cout << Printable(labels.userName) << "\n" << Printable(labels.userGroup) << "\n";
    for (const auto& credit : labels.credits) std::cout << Printable(credit) << "\n";
    std::cout << "头像：" << Printable(ForumAvatarAddress(credits.avatarPath)) << "\n";
    return 0;
}

int RunSignIn() {
    const SignInResult result = OneClickSignIn();
    switch (result.form) {
        case SignInForm::Sentence:
        case SignInForm::SentenceBeforeLink:
            std::cout << Printable(result.text) << "\n";
            return 0;
        case SignInForm::Alert:
            // The forum's own words go to stdout as in the successful cases; the advice goes to
            // stderr.
            std::cout << Printable(result.text) << "\n";
            std::cerr << "lanyue-cli forum: not signed in to the forum; sign in through the forum browser "
                         "(小米论坛专用浏览器) of lanyue, then run this again\n";
            return kNotSignedIn;
        case SignInForm::None:
            break;
    }
    std::cerr << "lanyue-cli forum: the forum gave no sign-in answer (" << ForumBoardRoot() << ")\n";
    return kBadInput;
}

}  // namespace

Command AddForumCommand(CLI::App& app) {
    auto json = std::make_shared<bool>(false);
    auto* forum =
        app.add_subcommand("forum", "The phone forum with the program's cookie jar: credits, daily sign-in");
    // Exactly one nested subcommand must be given, which is why the run function can take anything
    // but credits to be sign-in. A third one would need its own test there.
    forum->require_subcommand(1);
    auto* credits =
        forum->add_subcommand("credits", "The member's name, group, avatar and six credit counts");
    credits->add_flag("--json", *json, "Print one JSON object");
    forum->add_subcommand(
        "sign-in", "The daily sign-in: exit 0 when the forum answered, 3 when not signed in, 2 otherwise");
    return {forum, [forum, json] {
                if (forum->got_subcommand("credits")) return RunCredits(*json);
                return RunSignIn();
            }};
}

}  // namespace lanyue::cli
