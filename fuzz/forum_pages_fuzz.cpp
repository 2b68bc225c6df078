// The forum's pages as the strip and the sign-in read them: credits, reminder, form hash and
// the answer to the sign-in.
#include "core/forum/forum_credits.h"
#include "core/forum/reminder.h"
#include "core/forum/sign_in.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;
using lanyue::fuzz::Contains;

// Reads one input as a page with each forum reader and aborts when a user name, group, credit or
// form hash is not a substring of it. The reminder, labels, count text and sign-in body carry no
// property here; they run so that a crash inside them shows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto page = lanyue::fuzz::Text(data, size);
    const ForumCredits credits = ReadForumCredits(page);
    Check(Contains(page, credits.userName) && Contains(page, credits.userGroup), "names come from the page");
    for (const std::string& value : credits.credits)
        Check(Contains(page, value), "credits come from the page");
    (void)CreditsLabels(credits);
    const ReminderReading reminder = ReadReminder(page);
    (void)ReminderCountText(reminder);
    const std::string hash = ReadFormHash(page);
    Check(Contains(page, hash), "the form hash comes from the page");
    (void)SignInBody(hash);
    const SignInResult reply = ReadSignInReply(page);
    // Form None must come with both flags false; another form passes whatever they hold.
    Check(reply.form != SignInForm::None || (!reply.showMessage && !reply.openLoginPage),
          "an answer that matched nothing shows nothing");
    return 0;
}
