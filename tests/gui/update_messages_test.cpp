#include <gtest/gtest.h>

#include "gui/update/update_messages.h"

namespace lanyue::test {
namespace {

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

TEST(UpdateMessages, EmptyLinesKeepTheirNumbers) {
    EXPECT_EQ(ManualUpdateMessage({}),
              QString("发现新版本，是否下载\r\n\r\n更新信息：\r\n\r\n1：\r\n\r\n2：\r\n3："
                      "\r\n4：\r\n5：\r\n6：\r\n7：\r\n8：\r\n9：\r\n10："));
}

TEST(UpdateMessages, VersionsCompareAsTrimmedTexts) {
    const struct {
        const char* online;
        bool same;
    } cases[] = {
        {"3.11.12", true},
        {"3.11.12 ", true},
        {"  3.11.12", true},
        {"\u30003.11.12\u3000", true},  // full-width blanks
        {"3.11.12\t", false},           // tabs stay
        {"3.11.12\r\n", false},
        {"3.11.11", false},  // an older version online still counts as new
        {"3.11.012", false},
        {"3.11", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StandingOf("3.11.12", QString::fromUtf8(c.online)) == UpdateStanding::UpToDate, c.same)
            << c.online;
    EXPECT_EQ(StandingOf("3.11.12", QString::fromUtf8(" \u3000 ")), UpdateStanding::Offline);
}

}  // namespace
}  // namespace lanyue::test
