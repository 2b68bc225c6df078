#include "gui/host/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace lanyue {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

bool DesktopNotifier::Notify(const QString& title, const QString& text, std::function<void()> onClicked) {
    QDBusConnection& bus = bus_;
    if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(kService))
        return false;
    if (!listening_) {
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(ActionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(NotificationClosed(uint, uint)));
        listening_ = true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The "default" action is the click on the notification itself.
    // Notification daemons draw a small markup in the body, and the text may carry a name taken
    // from a page: it is sent escaped, so it shows as its characters.
    call << QStringLiteral("澜岳") << uint(0) << QStringLiteral("lanyue") << title << text.toHtmlEscaped()
         << QStringList{QStringLiteral("default"), QStringLiteral("打开")} << QVariantMap{} << int(-1);
    // Asked without waiting: a slow daemon must not hold the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, onClicked = std::move(onClicked)](QDBusPendingCallWatcher* finished) {
                QDBusPendingReply<uint> reply = *finished;
                if (!reply.isError() && onClicked) clickHandlers_[reply.value()] = onClicked;
                finished->deleteLater();
            });
    return true;
}

void DesktopNotifier::ActionInvoked(uint id, const QString& action) {
    auto it = clickHandlers_.find(id);
    if (it == clickHandlers_.end() || action != QStringLiteral("default")) return;
    std::function<void()> handler = std::move(it->second);
    clickHandlers_.erase(it);
    handler();
}

void DesktopNotifier::NotificationClosed(uint id, uint) {
    clickHandlers_.erase(id);
}

}  // namespace lanyue
