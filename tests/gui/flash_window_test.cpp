// The 刷机 window against emulated phones driven by Debian's real fastboot and adb: what the
// phones record is what the window wrote.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/download/package_digest.h"
#include "core/flash/flash_plan.h"
#include "core/flash/flash_run.h"
#include "gui/flash/flash_window.h"
#include "scripted_host.h"
#include "support/flash_packages.h"
#include "support/temp_dir.h"
#include "support/test_phones.h"
#include "wait_for.h"

namespace lanyue::test {
namespace {

// The partitions of the package in the order its scripts flash them.
const std::vector<std::pair<std::string, std::string>> kPartitions = {{"boot", "boot.img"},
                                                                      {"recovery", "recovery.img"},
                                                                      {"system", "system.img"},
                                                                      {"userdata", "userdata.img"}};

// True if a command the phone received starts with one of these words; rfind with position 0
// matches only at the beginning. "erase:cache" counts and "getvar:product" does not. "reboot" has
// no colon, so longer forms such as "reboot-bootloader" count as well. A "download:" counts
// although it only sends data, because it comes before a write.
bool WritesSomething(const std::vector<std::string>& commands) {
    return std::any_of(commands.begin(), commands.end(), [](const std::string& c) {
        return c.rfind("download:", 0) == 0 || c.rfind("flash:", 0) == 0 || c.rfind("erase:", 0) == 0 ||
               c.rfind("reboot", 0) == 0;
    });
}

// Holds what a flash needs besides the phone: a private adb server, a folder for packages, a
// scripted host and the images. A test builds a package, opens the window on its phones' serials,
// queues the answers in host.messageAnswers, starts, waits for flashesEnded and then compares the
// phone's own record. Phones are declared before the window in each test, so the window is
// destroyed first.
class FlashWindowTest : public ::testing::Test {
protected:
    // A fastboot package for aries with the maker's three scripts and images of a few sizes.
    std::string LinePackage(const std::string& product = "aries", bool rightMd5 = true) {
        // Reads `images` at the time of the call, so a test that wants other bytes must change the
        // map before it builds the package.
        return WriteLinePackage(dir.Path().string(), product, MakerScripts(product, kPartitions), images,
                                rightMd5);
    }

    // Returns a window whose package check and phone search are over, so labels and buttons can be
    // read at once. An empty `serials` gives a window that finds no phone.
    std::unique_ptr<FlashWindow> Open(const std::string& package, const std::vector<std::string>& serials) {
        auto window = std::make_unique<FlashWindow>(host, QString::fromStdString(package), nullptr, serials);
        // Connected before the window is shown, so no end can be missed. The lambda counts into
        // the fixture, which outlives the windows that tests hold as locals.
        QObject::connect(window.get(), &FlashWindow::finished, [this] { ++flashesEnded; });
        window->show();
        EXPECT_TRUE(WaitFor([&] { return !window->Checking(); }));
        return window;
    }

    template <class T>
    T* Control(FlashWindow& window, const char* name) {
        // Finds a control by its object name. The name goes into the failure text because a null
        // pointer alone would not tell which control was missing; ASSERT cannot be used in a
        // function that returns a value.
        auto* control = window.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // The end of a flash as the window shows it: the result line, plain for a flash that was
    // done, red otherwise.
    QString Result(FlashWindow& window) { return Control<QLabel>(window, "resultLabel")->text(); }
    // All three signs are needed. Before a flash the result label has no red style either, so the
    // count of ended flashes comes first, and the full bar tells a completed flash from one that
    // stopped on the way.
    bool Done(FlashWindow& window) {
        return flashesEnded > 0 && Control<QLabel>(window, "resultLabel")->styleSheet().isEmpty() &&
               Control<QProgressBar>(window, "progressBar")->value() == 100;
    }

    void ChooseMode(FlashWindow& window, FlashMode mode) {
        auto* box = Control<QComboBox>(window, "modeBox");
        // Looks the mode up by title because its index depends on the package: the box holds three
        // modes for three scripts, but one when only flash_all.sh is present. An index of -1 would
        // clear the choice, so it is refused before it is set.
        const int index = box->findText(QString::fromUtf8(InfoOf(mode).title));
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
    }

    // Starts at 0 for each test, as gtest builds a new fixture every time; "> 0" therefore means
    // that this test's flash has ended.
    int flashesEnded = 0;
    PrivateAdbServer adbServer;  // adb never meets a server of the machine's own
    TempDir dir;
    ScriptedHost host;
    // The four sizes all differ, so an image written to the wrong partition cannot compare equal
    // to the expected one.
    std::map<std::string, std::string> images{{"boot.img", test::PartitionImage(4096, 1)},
                                              {"recovery.img", test::PartitionImage(6000, 2)},
                                              {"system.img", test::PartitionImage(300000, 3)},
                                              {"userdata.img", test::PartitionImage(2048, 4)}};
};

TEST_F(FlashWindowTest, ShowsTheFoundPhoneTheVerdictAndTheModeThatKeepsMost) {
    ASSERT_TRUE(adbServer.Started());
    FastbootTestPhone phone({{"product", "aries"}});
    auto window = Open(LinePackage(), {phone.Serial()});

    auto* phones = Control<QComboBox>(*window, "phoneBox");
    ASSERT_EQ(phones->count(), 1);
    EXPECT_EQ(phones->itemText(0), QString::fromStdString(phone.Serial()) + "　fastboot　aries");
    EXPECT_EQ(Control<QLabel>(*window, "verdictLabel")->text(),
              "检查通过：线刷包，适用于 aries；MD5校验通过");
    EXPECT_EQ(Control<QLabel>(*window, "phoneLabel")->text(), "手机与刷机包相符，可以刷机。");
    auto* modes = Control<QComboBox>(*window, "modeBox");
    ASSERT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->currentText(), "保留数据和内部存储");
    // What the chosen plan does, read off its steps: keep-data flashes all but userdata.
    EXPECT_EQ(Control<QLabel>(*window, "modeLabel")->text(),
              "将会：\n· 清除缓存（cache）\n· 保留应用、数据和内部存储\n· 覆盖分区：boot、recovery、system");
    ChooseMode(*window, FlashMode::All);
    EXPECT_TRUE(Control<QLabel>(*window, "modeLabel")->text().contains("清除内部存储（storage"));
    EXPECT_TRUE(Control<QPushButton>(*window, "startButton")->isEnabled());
    // Up to here the window has only looked: neither listing the phone nor changing the mode may
    // send a writing command.
    EXPECT_FALSE(WritesSomething(phone.Commands()));

    // A refresh asks again, off the UI thread, and finds the same phone.
    Control<QPushButton>(*window, "refreshButton")->click();
    // Read straight after the click with no event loop in between, so the click itself must
    // disable the button and not some later event.
    EXPECT_FALSE(Control<QPushButton>(*window, "startButton")->isEnabled())
        << "no start while phones are listed";
    ASSERT_TRUE(WaitFor([&] { return !window->Checking(); }));
    EXPECT_EQ(phones->count(), 1);
    EXPECT_TRUE(Control<QPushButton>(*window, "startButton")->isEnabled());
}

// Erasing everything is never chosen for the user; of several phones that fit, none is.
TEST_F(FlashWindowTest, NothingThatErasesOrPicksAPhoneIsChosenForTheUser) {
    ASSERT_TRUE(adbServer.Started());
    FastbootTestPhone one({{"product", "aries"}});
    FastbootTestPhone other({{"product", "aries"}});
    // With flash_all.sh as the only script, the only mode is the one that erases everything. It is
    // listed but left unchosen, hence index -1 with a count of 1.
    const std::string package =
        WriteLinePackage(dir.Path().string(), "aries",
                         {{"flash_all.sh", MakerScripts("aries", kPartitions).at("flash_all.sh")}}, images);
    auto window = Open(package, {one.Serial(), other.Serial()});
    auto* modes = Control<QComboBox>(*window, "modeBox");
    auto* phones = Control<QComboBox>(*window, "phoneBox");
    auto* start = Control<QPushButton>(*window, "startButton");
    EXPECT_EQ(modes->count(), 1);
    EXPECT_EQ(modes->currentIndex(), -1);
    EXPECT_EQ(phones->count(), 2);
    EXPECT_EQ(phones->currentIndex(), -1);
    EXPECT_EQ(Control<QLabel>(*window, "phoneLabel")->text(), "找到多部手机，请选择要刷机的那一部。");
    EXPECT_FALSE(start->isEnabled());
    // Picks the second phone. Start needs both a phone and a mode, so it stays off until
    // ChooseMode below.
    phones->setCurrentIndex(1);
    EXPECT_FALSE(start->isEnabled()) << "still no mode";
    ChooseMode(*window, FlashMode::All);
    EXPECT_TRUE(start->isEnabled());
    // Queued before the click because the confirmation is asked while the click is being handled.
    host.messageAnswers = {Answer::Ok};
    start->click();
    ASSERT_TRUE(WaitFor([&] { return flashesEnded > 0; }, 60000));
    EXPECT_TRUE(Done(*window)) << Result(*window).toStdString();
    // The phone that was not chosen must see no write, although it reports the same product and
    // would fit the package.
    EXPECT_FALSE(WritesSomething(one.Commands()));
    // The order is that of flash_all.sh: userdata first, then storage.
    EXPECT_EQ(other.Erased(), (std::vector<std::string>{"userdata", "storage"}));
}

TEST_F(FlashWindowTest, WithoutAPhoneItSaysHowToConnectOne) {
    ASSERT_TRUE(adbServer.Started());
    auto window = Open(LinePackage(), {});
    EXPECT_EQ(Control<QComboBox>(*window, "phoneBox")->count(), 0);
    EXPECT_TRUE(Control<QLabel>(*window, "phoneLabel")->text().startsWith("没有找到手机。"));
    EXPECT_FALSE(Control<QPushButton>(*window, "startButton")->isEnabled());
}

// Each refused case shows why, offers no start, and a start forced anyway asks nothing and writes nothing.
TEST_F(FlashWindowTest, ARefusedPackageShowsWhyAndWritesNothing) {
    ASSERT_TRUE(adbServer.Started());
    struct Case {
        const char* what;
        // A function and not a path, so that each package is built in its own turn, under its own
        // trace and next to its own phone.
        std::function<std::string()> package;
        const char* verdictStart;
        const char* phoneText;
    };
    const Case cases[] = {
        {"wrong MD5", [&] { return LinePackage("aries", false); }, "不能刷机：", ""},
        {"a forbidden script line",
         [&] {
             // The forbidden line stands before a valid flash line: the whole package must be
             // refused, not just that one command skipped.
             return WriteLinePackage(
                 dir.Path().string(), "aries",
                 {{"flash_all.sh",
                   MakerScript("aries", {"oem unlock", "flash boot `dirname $0`/images/boot.img"})}},
                 images);
         },
         "不能刷机：", ""},
        {"an entry escaping the folder",
         [&] {
             // The first entry is an ordinary script; only the second one, with "..", leaves the
             // folder. The file name carries no MD5, so the refusal cannot come from a mismatch.
             const std::string path = dir.File("aries_images_JLB22.0_4.1_cn.tgz");
             WriteTgz(path, {{"aries_images_JLB22.0_4.1_cn/flash_all.sh", MakerScript("aries", {"reboot"})},
                             {"../outside.img", "x"}});
             return path;
         },
         "不能刷机：", ""},
        {"another phone's package", [&] { return LinePackage("cancro"); }, "检查通过：线刷包，适用于 cancro",
         "刷机包适用于 cancro，而手机 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FastbootTestPhone phone({{"product", "aries"}});
        auto window = Open(c.package(), {phone.Serial()});
        EXPECT_TRUE(
            Control<QLabel>(*window, "verdictLabel")->text().startsWith(QString::fromUtf8(c.verdictStart)))
            << Control<QLabel>(*window, "verdictLabel")->text().toStdString();
        // A refused package says why above; the phone line then stays empty.
        const QString phoneText = Control<QLabel>(*window, "phoneLabel")->text();
        // startsWith accepts any text when the prefix is empty, so a case that expects no phone
        // text needs a check of its own.
        if (*c.phoneText == '\0')
            EXPECT_TRUE(phoneText.isEmpty()) << phoneText.toStdString();
        else
            EXPECT_TRUE(phoneText.startsWith(QString::fromUtf8(c.phoneText))) << phoneText.toStdString();
        EXPECT_FALSE(Control<QPushButton>(*window, "startButton")->isEnabled());
        // Called directly to get past the disabled button: StartFlash itself must refuse, before
        // it asks anything.
        window->StartFlash();
        EXPECT_TRUE(host.messages.empty());
        EXPECT_FALSE(window->Running());
        EXPECT_FALSE(WritesSomething(phone.Commands()));
    }
    // This is where "../outside.img" would land if it were unpacked relative to the test's folder.
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "outside.img"));
}

TEST_F(FlashWindowTest, ACancelledConfirmationWritesNothing) {
    ASSERT_TRUE(adbServer.Started());
    FastbootTestPhone phone({{"product", "aries"}});
    auto window = Open(LinePackage(), {phone.Serial()});
    ChooseMode(*window, FlashMode::All);
    host.messageAnswers = {Answer::Cancel};
    Control<QPushButton>(*window, "startButton")->click();

    // Read without waiting: the question has been asked and answered by the time click() returns.
    ASSERT_EQ(host.messages.size(), 1u);
    const auto& asked = host.messages[0];
    EXPECT_EQ(asked.title, "确认刷机");
    // The flags are compared as a whole, so losing the warning or the cautious default fails the
    // test.
    EXPECT_EQ(asked.flags, MessageFlags::OkCancel | MessageFlags::Warning | MessageFlags::DefaultSecond)
        << "取消 is the default button";
    EXPECT_TRUE(asked.text.contains("清除应用和数据（userdata"));
    EXPECT_TRUE(asked.text.contains("清除内部存储（storage"));
    EXPECT_TRUE(asked.text.contains("MD5校验通过"));
    // The serial is shown whole: a word joiner after each colon keeps Qt from breaking it there.
    EXPECT_TRUE(QString(asked.text).remove(QChar(0x2060)).contains(QString::fromStdString(phone.Serial())));
    // Looks at the raw text, while the line above strips the joiners first. Together they show
    // that the serial is complete and that a joiner follows both of its colons.
    EXPECT_TRUE(asked.text.contains(QStringLiteral("tcp:\u2060127.0.0.1:\u2060")));
    EXPECT_FALSE(window->Running());
    EXPECT_EQ(Control<QLabel>(*window, "resultLabel")->text(), "已取消，手机上没有写入任何内容。");
    EXPECT_FALSE(WritesSomething(phone.Commands()));
}

TEST_F(FlashWindowTest, ALineFlashRunsEveryStepInTheScriptsOrder) {
    ASSERT_TRUE(adbServer.Started());
    FastbootTestPhone phone({{"product", "aries"}});
    auto window = Open(LinePackage(), {phone.Serial()});
    ChooseMode(*window, FlashMode::All);
    host.messageAnswers = {Answer::Ok};
    window->StartFlash();
    // StartFlash returns while the flash is still going on, so the locked buttons can be checked
    // here before the wait.
    EXPECT_TRUE(window->Running());
    EXPECT_FALSE(Control<QPushButton>(*window, "startButton")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(*window, "refreshButton")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return flashesEnded > 0; }, 60000));

    EXPECT_TRUE(Done(*window)) << Result(*window).toStdString();
    // kPartitions lists the partitions in script order, and mode All leaves none out, userdata
    // included.
    EXPECT_EQ(phone.FlashOrder(), (std::vector<std::string>{"boot", "recovery", "system", "userdata"}));
    // Compares the bytes the phone received with the source images, so a truncated or swapped
    // image fails even if the order was right.
    const auto flashed = phone.Flashed();
    for (const auto& [partition, image] : kPartitions)
        EXPECT_EQ(flashed.at(partition), images.at(image)) << partition;
    EXPECT_EQ(phone.Erased(), (std::vector<std::string>{"userdata", "storage"}));
    EXPECT_TRUE(phone.Rebooted());
    // Four flashes, two erases and one reboot make the seven steps.
    EXPECT_EQ(Control<QLabel>(*window, "stepLabel")->text(), "第 7/7 步：重启手机");
    EXPECT_EQ(Control<QProgressBar>(*window, "progressBar")->value(), 100);
    EXPECT_TRUE(Control<QLabel>(*window, "figuresLabel")->text().startsWith("用时 "));
    const QString log = Control<QPlainTextEdit>(*window, "logBox")->toPlainText();
    EXPECT_TRUE(log.contains(
        QStringLiteral("fastboot -s %1 flash system").arg(QString::fromStdString(phone.Serial()))));
    EXPECT_EQ(Result(*window), "刷机完成，手机正在重启");
    EXPECT_TRUE(log.endsWith("刷机完成，手机正在重启")) << "the log ends with the result";
    EXPECT_FALSE(Control<QPushButton>(*window, "startButton")->isEnabled()) << "one flash per window";
}

TEST_F(FlashWindowTest, AStepThatFailsStopsTheFlashWithTheToolsOwnWords) {
    ASSERT_TRUE(adbServer.Started());
    FastbootTestPhone phone({{"product", "aries"}});
    // No mode is chosen here, so the window's own choice applies, the one that keeps data: boot,
    // recovery, system, then the cache erase and the reboot. The failure hits the third of these
    // five steps.
    phone.FailCommand("flash:system", "partition table doesn't exist");
    auto window = Open(LinePackage(), {phone.Serial()});
    host.messageAnswers = {Answer::Ok};
    window->StartFlash();
    ASSERT_TRUE(WaitFor([&] { return flashesEnded > 0; }, 60000));
    EXPECT_TRUE(Result(*window).contains("失败，刷机已停止")) << Result(*window).toStdString();
    EXPECT_FALSE(Done(*window));
    // Only the two steps before the failure took effect; the erase and the reboot that follow
    // system must not run.
    EXPECT_EQ(phone.FlashOrder(), (std::vector<std::string>{"boot", "recovery"}));
    EXPECT_TRUE(phone.Erased().empty());
    EXPECT_FALSE(phone.Rebooted());
    EXPECT_TRUE(Control<QLabel>(*window, "resultLabel")->text().contains("partition table doesn't exist"));
}

// Closing mid-flash asks (否 is the default). While the question is open the running step ends
// and no other starts; 否 goes on, 是 lets the running step end, runs no later step, tells the
// result and then closes.
TEST_F(FlashWindowTest, ClosingWhileAStepRunsHoldsTheFlashAndTellsTheResult) {
    ASSERT_TRUE(adbServer.Started());
    // 8 << 20 is 8,388,608 bytes, far more than the usual 300,000, which gives the system step
    // more to send. It is set before LinePackage reads the map.
    images["system.img"] = test::PartitionImage(8 << 20, 3);
    FastbootTestPhone phone({{"product", "aries"}});
    auto window = Open(LinePackage(), {phone.Serial()});
    // Used in order: start the flash, refuse the first close, accept the second, dismiss the
    // result. This accounts for the four messages counted at the end.
    host.messageAnswers = {Answer::Ok, Answer::No, Answer::Yes, Answer::Ok};
    bool held = false;
    int questions = 0;
    // Runs while a message is open, before its answer takes effect, so the phone can be watched
    // during the question.
    host.onMessage = [&](const ScriptedHost::Message& message) {
        // The count rises only for messages titled 正在刷机, as the right side of || is skipped for
        // others. So the start confirmation is not counted, and only the first closing question is
        // watched.
        if (message.title != "正在刷机" || questions++ > 0) return;
        // The step that runs as the question opens ends; then nothing more reaches the phone: what
        // it received settles with the later steps (the erase, the reboot) not run.
        auto seen = phone.Commands();
        // Each pass lets events run for a moment and compares the phone's command list with the
        // last one. A change sets `quiet` back to 0, so the loop ends after 15 unchanged passes in
        // a row: a command first seen on pass 10 means pass 25 at the earliest. The limit of 300
        // passes keeps a flash that never settles from hanging the test.
        for (int quiet = 0, waited = 0; quiet < 15 && waited < 300; ++waited) {
            WaitFor([] { return false; }, 100);
            const auto now = phone.Commands();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
        // Stays false if the question never appears, so the check on `held` catches that too.
        held = phone.Erased().empty() && !phone.Rebooted();
    };
    window->StartFlash();
    // A non-empty step label means a step has begun, so the close below falls into a running
    // flash.
    ASSERT_TRUE(WaitFor([&] { return !Control<QLabel>(*window, "stepLabel")->text().isEmpty(); }));

    // Answered 否: the close is refused and the flash goes on, which is why the window must still
    // be visible.
    window->close();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_TRUE(held) << "a step started while the question was open";
    EXPECT_EQ(host.messages[1].title, "正在刷机");
    EXPECT_EQ(host.messages[1].flags,
              MessageFlags::YesNo | MessageFlags::Warning | MessageFlags::DefaultSecond);
    EXPECT_TRUE(host.messages[1].text.contains("不能中断"));
    EXPECT_TRUE(window->isVisible());

    // Answered 是, yet close() returns with the window still up; it hides only after the running
    // step has ended and the result was shown.
    window->close();
    EXPECT_TRUE(window->isVisible()) << "the window waits for the running step";
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 60000));

    ASSERT_EQ(flashesEnded, 1);
    // Either opening is accepted, since how far the flash got by the second close depends on
    // timing.
    EXPECT_TRUE(Result(*window).startsWith("刷机已中断") || Result(*window).startsWith("刷机已停止"))
        << Result(*window).toStdString();
    EXPECT_FALSE(phone.Rebooted());
    // What was flashed was flashed whole, in order, and nothing after it ran.
    const auto order = phone.FlashOrder();
    // At least one image and fewer than four. Which step was running varies, so the loop below
    // checks that whatever was flashed is an unbroken start of kPartitions.
    ASSERT_FALSE(order.empty());
    ASSERT_LT(order.size(), kPartitions.size());
    const auto flashed = phone.Flashed();
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i], kPartitions[i].first);
        EXPECT_EQ(flashed.at(order[i]), images.at(kPartitions[i].second)) << order[i];
    }
    const auto commands = phone.Commands();
    ASSERT_FALSE(commands.empty());
    // A last command of "download:" would mean that data was sent but never written; "flash:" with
    // the last partition means the step was completed.
    EXPECT_EQ(commands.back(), "flash:" + order.back())
        << "the last command the phone saw ended a whole step";
    // The end is told before the window goes: which steps ran and what the phone needs now.
    ASSERT_EQ(host.messages.size(), 4u);
    EXPECT_EQ(host.messages[3].title, "刷机结果");
    // The flashes come first in this mode, so their number is also the number of finished steps:
    // after boot and recovery the text must hold 前 2 步已完成.
    EXPECT_TRUE(host.messages[3].text.contains(QStringLiteral("前 %1 步已完成").arg(order.size())))
        << host.messages[3].text.toStdString();
    EXPECT_TRUE(host.messages[3].text.contains("请重新完整刷机")) << host.messages[3].text.toStdString();
}

TEST_F(FlashWindowTest, ACardFlashPushesThePackageAndRebootsToRecovery) {
    ASSERT_TRUE(adbServer.Started());
    // The battery is given as 21, under the limit of 30, so the warning must appear both in the
    // window and in the confirmation.
    AdbTestPhone phone({{"ro.product.device", "aries"},
                        {"ro.product.name", "aries"},
                        {"ro.product.model", "MI 2"},
                        {"battery.level", "21"}});
    const std::string package = WriteCardPackage(dir.Path().string(), "MI2S");
    auto window = Open(package, {phone.Serial()});
    // Before the start: the battery below 30 % is said, and the log shows the steps to come.
    EXPECT_TRUE(Control<QLabel>(*window, "phoneLabel")->text().contains("手机电量只有 21%"));
    // Compared in full before the start: the log lists the planned steps while nothing has run
    // yet.
    EXPECT_EQ(Control<QPlainTextEdit>(*window, "logBox")->toPlainText(),
              "刷机步骤：\n第 1 步：传送 update.zip 到手机\n第 2 步：核对手机上的文件大小\n第 3 步：重启到 "
              "Recovery");
    auto* phones = Control<QComboBox>(*window, "phoneBox");
    ASSERT_EQ(phones->count(), 1);
    EXPECT_EQ(phones->itemText(0), QString::fromStdString(phone.Serial()) + "　adb　aries");
    EXPECT_TRUE(Control<QLabel>(*window, "verdictLabel")->text().startsWith("检查通过：卡刷包，机型 MI2S"));
    // A recovery package has no scripts to choose between, so the mode box is hidden; the phone is
    // already in adb mode, which this package uses.
    EXPECT_FALSE(Control<QComboBox>(*window, "modeBox")->isVisible());
    EXPECT_FALSE(Control<QPushButton>(*window, "toFastbootButton")->isVisible());

    host.messageAnswers = {Answer::Ok};
    window->StartFlash();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].text.contains(kCardDestination));
    EXPECT_TRUE(host.messages[0].text.contains("手机电量只有 21%（低于 30%）"));
    EXPECT_EQ(host.messages[0].flags,
              MessageFlags::OkCancel | MessageFlags::Warning | MessageFlags::DefaultSecond)
        << "取消 stays the default";
    ASSERT_TRUE(WaitFor([&] { return flashesEnded > 0; }, 60000));
    EXPECT_TRUE(Done(*window)) << Result(*window).toStdString();
    // The package arrives under another name, update.zip, so its content is compared byte for byte
    // with the file on disk.
    EXPECT_EQ(phone.Files().at(kCardDestination), ReadBytes(package));
    EXPECT_EQ(phone.Reboots(), std::vector<std::string>{"recovery"});
    // The flash ends with the phone in recovery, where the user has to go on, so the result line
    // is that instruction and not the message a fastboot flash ends with.
    EXPECT_EQ(Control<QLabel>(*window, "resultLabel")->text(), QString::fromUtf8(kRecoveryInstruction));
}

TEST_F(FlashWindowTest, APhoneInAdbModeIsOfferedTheWayToFastboot) {
    ASSERT_TRUE(adbServer.Started());
    // The product fits the package; only the mode is wrong, as a package with scripts is flashed
    // through fastboot. So start stays off and the button to switch is shown instead.
    AdbTestPhone phone({{"ro.product.device", "aries"}});
    auto window = Open(LinePackage(), {phone.Serial()});
    EXPECT_TRUE(Control<QLabel>(*window, "phoneLabel")->text().contains("adb 模式"));
    EXPECT_FALSE(Control<QPushButton>(*window, "startButton")->isEnabled());
    auto* toFastboot = Control<QPushButton>(*window, "toFastbootButton");
    ASSERT_TRUE(toFastboot->isVisible());
    toFastboot->click();
    // The reboot is carried out after click() returns, so the phone's record is waited for.
    ASSERT_TRUE(WaitFor([&] { return !phone.Reboots().empty(); }));
    EXPECT_EQ(phone.Reboots(), std::vector<std::string>{"bootloader"});
    // Switching modes only reboots: no file may have been pushed to the phone.
    EXPECT_TRUE(phone.Files().empty());
}

}  // namespace
}  // namespace lanyue::test
