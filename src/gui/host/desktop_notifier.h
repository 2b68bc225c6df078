#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <map>

namespace lanyue {

// Desktop notifications through the freedesktop notification service on the session bus. Without
// such a service (no session bus, no notification daemon) nothing is shown.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QDBusConnection bus, QObject* parent = nullptr);

    // Shows `title` and `text`; `onClicked` runs when the user clicks the notification.
    // False when there is no service to show it.
    bool Notify(const QString& title, const QString& text, std::function<void()> onClicked);

private slots:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    bool listening_ = false;
    std::map<uint, std::function<void()>> clickHandlers_;
};

}  // namespace lanyue
