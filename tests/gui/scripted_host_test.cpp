/*
 * Checks that the scripted host gives its queued message box answers first and then its defaults.
 */
#include <gtest/gtest.h>

#include "scripted_host.h"

namespace lanyue::test {
namespace {

TEST(ScriptedHost, AnswersInOrderThenDefaults) {
    ScriptedHost host;
    host.messageAnswers = {Answer::Yes};
    EXPECT_EQ(host.MessageBox(nullptr, "a", MessageFlags::YesNo, "t"), Answer::Yes);
    // The one queued Yes is used up, so the flags decide this answer.
    EXPECT_EQ(host.MessageBox(nullptr, "b", MessageFlags::YesNo, "t"), Answer::No);
    EXPECT_EQ(host.MessageBox(nullptr, "c", MessageFlags::Ok, "t"), Answer::Ok);
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[1].text, "b");
}

}  // namespace
}  // namespace lanyue::test
