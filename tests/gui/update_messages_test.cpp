/*
 * Checks the texts that offer an update and the verdict on an online version. The message tests
 * pass ten line texts to StartupUpdateMessage or ManualUpdateMessage and compare the whole string,
 * so each CRLF and blank line counts. The last test runs a table of online texts through
 * StandingOf against 3.11.12.
 */
#include <gtest/gtest.h>

#include "gui/update/update_messages.h"

namespace lanyue::test {
namespace {

// Slot i holds the text for number i + 1, so a shifted or swapped slot shows up in the compared
// string.
UpdateLineTexts Lines() {
    UpdateLineTexts lines;
    for (int i = 0; i < 10; ++i) lines[i] = QString("第%1条").arg(i + 1);
    return lines;
}

TEST(UpdateMessages, StartupTextHasVersionLinesAndLink) {
    EXPECT_EQ(StartupUpdateMessage("3.12.1", Lines(), "http://pan.example.net/s/1abc"),
              QString("发现新版本3.12.1是否下载\r\n\r\n更新信息：\r\n\r\n1：第1条\r\n\r\n2：第2条\r\n3：第3条"
                      "\r\n4：第4条\r\n5：第5条\r\n6：第6条\r\n7：第7条\r\n8：第8条\r\n9：第9条\r\n10：第10条"
                      "\r\n软件永久更新网址：http://pan.example.net/s/1abc"));
}

TEST(UpdateMessages, ManualTextHasLinesOnly) {
    EXPECT_EQ(
        ManualUpdateMessage(Lines()),
        QString("发现新版本，是否下载\r\n\r\n更新信息：\r\n\r\n1：第1条\r\n\r\n2：第2条\r\n3：第3条"
                "\r\n4：第4条\r\n5：第5条\r\n6：第6条\r\n7：第7条\r\n8：第8条\r\n9：第9条\r\n10：第10条"));
}

// With ten empty texts the numbers, the CRLFs and the extra blank line after entry 1 must still
// come out.
TEST(UpdateMessages, EmptyLinesKeepTheirNumbers) {
    EXPECT_EQ(ManualUpdateMessage({}),
              QString("发现新版本，是否下载\r\n\r\n更新信息：\r\n\r\n1：\r\n\r\n2：\r\n3："
                      "\r\n4：\r\n5：\r\n6：\r\n7：\r\n8：\r\n9：\r\n10："));
}

// The windows' standing is CompareWithOnline's on the label texts: the same trimmed text is up to
// date, only a higher version is offered.
TEST(UpdateMessages, VersionsCompareAsTrimmedTextsAndNumbers) {
    // Older also covers texts that are neither equal nor higher: 3.11.012 differs from 3.11.12 as
    // text but is no higher version.
    const struct {
        const char* online;
        UpdateStanding standing;
    } cases[] = {
        {"3.11.12", UpdateStanding::UpToDate},
        {"3.11.12 ", UpdateStanding::UpToDate},
        {"  3.11.12", UpdateStanding::UpToDate},
        {"\u30003.11.12\u3000", UpdateStanding::UpToDate},  // full-width blanks
        {"3.12.1", UpdateStanding::Newer},
        {"3.11.13", UpdateStanding::Newer},
        {"3.11.12\t", UpdateStanding::Older},  // tabs stay, and make no version
        {"3.11.12\r\n", UpdateStanding::Older},
        {"3.11.11", UpdateStanding::Older},  // an older version online is never offered
        {"3.11.012", UpdateStanding::Older},
        {"3.11", UpdateStanding::Older},
        {"", UpdateStanding::Offline},
        {" \u3000 ", UpdateStanding::Offline},
    };
    // EXPECT_EQ lets the loop go on after a failure, and the streamed text tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(StandingOf("3.11.12", QString::fromUtf8(c.online)), c.standing) << c.online;
}

}  // namespace
}  // namespace lanyue::test
