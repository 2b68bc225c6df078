/*
 * Checks how a maker's flashing shell script is turned into a list of fastboot steps, and how it
 * is refused when anything unexpected stands in it. Script text goes through ReadFlashPlan, which
 * yields either a plan or a refusal text; the steps of an accepted plan then feed Arguments,
 * Describe, EffectsOf and CheckModeKeepsItsWord. A plan has to be tested before it is
 * dereferenced, so tests that use one assert it first and print the refusal on failure. Refusals
 * are matched by a fragment, which leaves the rest of their wording free to change.
 */
#include <gtest/gtest.h>

#include "core/flash/flash_plan.h"
#include "support/flash_packages.h"

namespace lanyue {
namespace {

using test::MakerScript;

TEST(FlashPlan, ReadsTheMakersScriptInOrder) {
    // The interpreter line and the blank line are put in front to show that neither is refused nor
    // counted as a step: six commands go in and six steps must come out.
    const std::string script =
        "#!/bin/sh\n\n" + MakerScript("aries", {"flash tz `dirname $0`/images/tz.mbn",
                                                "flash boot `dirname $0`/images/boot.img", "erase cache",
                                                "flash system `dirname $0`/images/sub/system.img",
                                                "reboot-bootloader", "reboot"});
    const PlanReading reading = ReadFlashPlan(script);
    ASSERT_TRUE(reading.plan) << reading.refusal;
    EXPECT_EQ(reading.plan->product, "aries");
    using K = FlashStep::Kind;
    // Each tuple is kind, partition, image. The image is kept relative to the package, without the
    // dirname part; an erase has no image, and the two reboots have neither partition nor image.
    const std::vector<std::tuple<K, std::string, std::string>> expected{
        {K::Flash, "tz", "images/tz.mbn"}, {K::Flash, "boot", "images/boot.img"},
        {K::Erase, "cache", ""},           {K::Flash, "system", "images/sub/system.img"},
        {K::RebootBootloader, "", ""},     {K::Reboot, "", ""}};
    // Must stop the test on a mismatch, because the loop and the checks below index steps by
    // position.
    ASSERT_EQ(reading.plan->steps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const FlashStep& step = reading.plan->steps[i];
        EXPECT_EQ(step.kind, std::get<0>(expected[i])) << i;
        EXPECT_EQ(step.partition, std::get<1>(expected[i])) << i;
        EXPECT_EQ(step.image, std::get<2>(expected[i])) << i;
    }
    // The package directory is joined to the image only here, so "/p" and "images/boot.img" give
    // "/p/images/boot.img". Each argument is an element of its own, and steps without an image
    // ignore the directory.
    EXPECT_EQ(reading.plan->steps[1].Arguments("/p"),
              (std::vector<std::string>{"flash", "boot", "/p/images/boot.img"}));
    EXPECT_EQ(reading.plan->steps[2].Arguments("/p"), (std::vector<std::string>{"erase", "cache"}));
    EXPECT_EQ(reading.plan->steps[5].Arguments("/p"), (std::vector<std::string>{"reboot"}));
    EXPECT_EQ(reading.plan->steps[1].Describe(), "刷入 boot（images/boot.img）");
}

TEST(FlashPlan, RefusesEveryOtherLine) {
    const std::string product = MakerScript("aries", {});
    struct Case {
        std::string line;
        std::string why;
    };
    // The reason tells two stages apart: a command that is not accepted at all, and a flash
    // command whose image is not a plain path below images/. A path that begins with images/ can
    // still be refused, as the one climbing out through ../../ shows.
    const std::vector<Case> cases{
        {"fastboot $* oem unlock", "不允许"},
        {"fastboot $* flashing unlock", "不允许"},
        {"fastboot $* format userdata", "不允许"},
        {"fastboot $* boot `dirname $0`/images/boot.img", "不允许"},
        {"fastboot $* update `dirname $0`/images/update.zip", "不允许"},
        {"fastboot $* set_active b", "不允许"},
        {"fastboot $* -w", "不允许"},
        {"fastboot $* erase boot; rm -rf ~", "不允许"},
        {"fastboot $* flash boot /etc/passwd", "images/ 以外"},
        {"fastboot $* flash boot `dirname $0`/images/../../boot.img", "images/ 以外"},
        {"fastboot $* flash boot `dirname $0`/images/$(id).img", "images/ 以外"},
        {"fastboot $* flash boot `dirname $0`/boot.img", "images/ 以外"},
        {"fastboot $* flash boot `dirname $0`/images/boot.img extra", "images/ 以外"},
        {"rm -rf /", "不允许"},
        {"echo `reboot`", "不允许"},
        {"sudo fastboot $* flash boot `dirname $0`/images/boot.img", "不允许"},
        {"fastboot -s other flash boot `dirname $0`/images/boot.img", "不允许"},
        {"fastboot $* getvar product 2>&1 | grep \"^product: *cancro\"", "机型不一致"},
        // Names fastboot would read as options, and erases that leave a phone that never starts.
        {"fastboot $* erase -w", "不允许"},
        {"fastboot $* erase --slot=all", "不允许"},
        {"fastboot $* flash -u `dirname $0`/images/boot.img", "不允许"},
        {"fastboot $* erase aboot", "清除 aboot 分区而不重新写入"},
        {"fastboot $* erase sbl1", "清除 sbl1 分区"},
        {"fastboot $* erase boot", "清除 boot 分区"},
    };
    // The tested line stands between two acceptable ones after a valid product check, so the
    // refusal can come from that line alone. One bad line costs the whole script its plan; the
    // good steps around it are not kept. Erasing boot is refused here because no later step writes
    // it again, while EffectsComeFromTheSteps accepts the same erase followed by a flash.
    for (const auto& c : cases) {
        const PlanReading reading =
            ReadFlashPlan(product + "fastboot $* erase cache\n" + c.line + "\nfastboot $* reboot\n");
        EXPECT_FALSE(reading.plan) << c.line;
        EXPECT_NE(reading.refusal.find(c.why), std::string::npos) << c.line << " → " << reading.refusal;
    }
}

// A line far longer than the maker's is refused before any matcher reads it (std::regex recurses
// once per character: a 20 KB line overflowed the stack).
TEST(FlashPlan, RefusesLinesAndScriptsNoMakerWrites) {
    const std::string product = MakerScript("aries", {});
    // Apart from its length this line is well formed, so the length limit has to be what refuses
    // it. The refusal text is checked too, since a refusal by a later rule would mean the line had
    // already reached a matcher.
    const PlanReading longLine = ReadFlashPlan(product + "fastboot $* flash boot `dirname $0`/images/" +
                                               std::string(20000, 'a') + ".img\n");
    EXPECT_FALSE(longLine.plan);
    EXPECT_NE(longLine.refusal.find("过长的行"), std::string::npos) << longLine.refusal;
    // Every added line is short and acceptable by itself, which leaves the total size as the
    // reason. At 24 bytes a line, the loop passes 70 * 1024 = 71680 bytes after just under 3000
    // lines.
    std::string huge = product;
    while (huge.size() < 70 * 1024) huge += "fastboot $* erase cache\n";
    EXPECT_NE(ReadFlashPlan(huge).refusal.find("刷机脚本过大"), std::string::npos);
}

TEST(FlashPlan, RefusesScriptsWithoutProductOrSteps) {
    // Three different gaps need three different reasons: a step before any product check, no
    // product at all, and a product with no steps after it.
    EXPECT_NE(ReadFlashPlan("fastboot $* erase cache\nfastboot $* reboot\n").refusal.find("之前"),
              std::string::npos);
    EXPECT_NE(ReadFlashPlan("# nothing\n").refusal.find("没有注明适用机型"), std::string::npos);
    EXPECT_NE(ReadFlashPlan(MakerScript("aries", {})).refusal.find("没有任何刷机步骤"), std::string::npos);
    // A correct product check further down does not rescue a flash that stands above it; order
    // matters, not mere presence.
    const PlanReading late = ReadFlashPlan("fastboot $* flash boot `dirname $0`/images/boot.img\n" +
                                           MakerScript("aries", {"reboot"}));
    EXPECT_FALSE(late.plan);
}

TEST(FlashPlan, EffectsComeFromTheSteps) {
    // The erase and flash of boot form a pair that must count as one overwritten partition. SBL2
    // is in capitals to show that the boot chain is recognised whatever the case, while the name
    // is reported as the script spells it.
    const PlanReading reading = ReadFlashPlan(MakerScript(
        "aries",
        {"erase boot", "flash boot `dirname $0`/images/boot.img", "flash SBL2 `dirname $0`/images/sbl2.mbn",
         "flash userdata `dirname $0`/images/userdata.img", "erase cache", "reboot"}));
    ASSERT_TRUE(reading.plan) << reading.refusal;
    const PlanEffects effects = EffectsOf(*reading.plan);
    EXPECT_TRUE(effects.userdata) << "flashing userdata replaces the apps and their data";
    EXPECT_FALSE(effects.storage);
    EXPECT_TRUE(effects.cache);
    EXPECT_TRUE(effects.reboots);
    // Lists flashed partitions in script order; the erased cache is reported by its own flag
    // instead.
    EXPECT_EQ(effects.overwritten, (std::vector<std::string>{"boot", "SBL2", "userdata"}));
    EXPECT_EQ(effects.bootChain, std::vector<std::string>{"SBL2"});
    // An empty string means the mode's promise holds. This plan replaces userdata but leaves
    // storage alone, so it suits KeepStorage and breaks KeepData, whose message names the
    // offending step.
    EXPECT_EQ(CheckModeKeepsItsWord(FlashMode::KeepStorage, *reading.plan), "");
    EXPECT_NE(CheckModeKeepsItsWord(FlashMode::KeepData, *reading.plan).find("刷入 userdata"),
              std::string::npos);
}

TEST(FlashPlan, ModesByName) {
    EXPECT_EQ(ParseFlashMode("all"), FlashMode::All);
    EXPECT_EQ(ParseFlashMode("keep-storage"), FlashMode::KeepStorage);
    EXPECT_EQ(ParseFlashMode("keep-data"), FlashMode::KeepData);
    // Mode names are matched exactly, so a different case gives no mode rather than a default one.
    EXPECT_EQ(ParseFlashMode("ALL"), std::nullopt);
    EXPECT_STREQ(InfoOf(FlashMode::All).title, "全部清除");
    EXPECT_STREQ(InfoOf(FlashMode::KeepStorage).title, "保留内部存储");
    EXPECT_STREQ(InfoOf(FlashMode::KeepData).title, "保留数据和内部存储");
    EXPECT_STREQ(InfoOf(FlashMode::KeepData).script, "flash_all_except_data_storage.sh");
}

}  // namespace
}  // namespace lanyue
