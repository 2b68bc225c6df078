/*
 * Runs DesktopNotifier against a fake notification service on a D-Bus daemon started for the test.
 * Two connections to that bus stand for the two sides: the notifier sends Notify calls over
 * "program", while "desktop" exports the fake service and emits its signals. Each Notify call
 * lands in the fake's list, whose length fixes the id it returns, and the test puts those ids into
 * its ActionInvoked and NotificationClosed signals. The steps build on each other, since the ids
 * and list indexes depend on how many notifications came before.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include "gui/host/desktop_notifier.h"
#include "wait_for.h"

namespace lanyue {
namespace {

// The desktop's notification daemon, as far as the program talks to it.
class FakeNotificationDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
    };
    // In order of arrival, so the first notification is shown[0]; the ids returned by Notify
    // follow from this order too.
    std::vector<Shown> shown;

public slots:
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        shown.push_back({appName, summary, body, actions});
        // The size is read after the push, so the first notification gets 1 + 40 = 41 and the
        // second 42. The signals sent further down rely on these two numbers.
        return static_cast<uint>(shown.size()) + 40;
    }
};

// A private session bus of its own, so the test neither needs nor disturbs the user's.
class PrivateBus {
public:
    PrivateBus() {
        // --print-address=1 makes the daemon write its address to standard output, where the
        // constructor reads one line. If the start or the read times out, the address stays empty
        // and the test stops on that.
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        // Killed and then waited for, so that the process has ended before QProcess is destroyed.
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    [[nodiscard]] QString Address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

TEST(DesktopNotifier, ShowsThroughTheNotificationServiceAndRunsTheClick) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection program = QDBusConnection::connectToBus(bus.Address(), "program");
    QDBusConnection desktop = QDBusConnection::connectToBus(bus.Address(), "desktop");
    ASSERT_TRUE(program.isConnected());
    ASSERT_TRUE(desktop.isConnected());

    DesktopNotifier notifier(program);
    int clicks = 0;
    // No notification service yet: nothing is shown.
    EXPECT_FALSE(notifier.Notify("澜岳", "下载完成：a.zip", [&] { ++clicks; }));

    FakeNotificationDaemon daemon;
    // The object is exported before the name is claimed, so whoever finds the service by name also
    // finds its object.
    ASSERT_TRUE(
        desktop.registerObject("/org/freedesktop/Notifications", &daemon, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService("org.freedesktop.Notifications"));
    ASSERT_TRUE(notifier.Notify("澜岳", "下载完成：a.zip", [&] { ++clicks; }));
    ASSERT_TRUE(WaitFor([&] { return !daemon.shown.empty(); }));
    EXPECT_EQ(daemon.shown[0].appName, "澜岳");
    EXPECT_EQ(daemon.shown[0].summary, "澜岳");
    EXPECT_EQ(daemon.shown[0].body, "下载完成：a.zip");
    EXPECT_TRUE(daemon.shown[0].actions.contains("default"));

    // Sends a signal as the service would: from the connection that owns the name, with the
    // notification's id first and the action or close reason second.
    auto signal = [&](const char* name, uint id, const QVariant& second) {
        QDBusMessage message = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                          "org.freedesktop.Notifications", name);
        message << id << second;
        desktop.send(message);
    };
    // Another notification's click, or a close of this one, runs nothing; the click on it runs once.
    signal("ActionInvoked", 99, QString("default"));
    signal("ActionInvoked", 41, QString("default"));
    ASSERT_TRUE(WaitFor([&] { return clicks == 1; }));
    // A repeated click on 41, whose callback has already run; a second run would make clicks 2.
    signal("ActionInvoked", 41, QString("default"));
    ASSERT_TRUE(notifier.Notify("澜岳", "下载失败：b.zip", [&] { clicks += 10; }));
    ASSERT_TRUE(WaitFor([&] { return daemon.shown.size() == 2; }));
    // The close of 42 comes before its click, so its callback must be dropped by then; if it ran,
    // clicks would be 11.
    signal("NotificationClosed", 42, uint(1));
    signal("ActionInvoked", 42, QString("default"));
    // The condition is never met, so the whole wait is spent letting late signals arrive before
    // the count is checked.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(clicks, 1);

    // A name from a page goes to the daemon escaped: its markup shows as characters.
    ASSERT_TRUE(notifier.Notify("澜岳", "下载完成：<a href=\"http://x/\">a</a>&<img src=x>.zip", {}));
    ASSERT_TRUE(WaitFor([&] { return daemon.shown.size() == 3; }));
    EXPECT_EQ(daemon.shown[2].body,
              "下载完成：&lt;a href=&quot;http://x/&quot;&gt;a&lt;/a&gt;&amp;&lt;img src=x&gt;.zip");

    QDBusConnection::disconnectFromBus("program");
    QDBusConnection::disconnectFromBus("desktop");
}

}  // namespace
}  // namespace lanyue

#include "desktop_notifier_test.moc"
