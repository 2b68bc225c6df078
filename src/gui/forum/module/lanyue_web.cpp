// The browser module: Qt WebEngine behind the WebModule interface. Loaded by the program the
// first time a browser window opens; see gui/forum/web_module.h.
#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QNetworkCookie>
#include <QSet>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "gui/forum/web_module.h"

namespace lanyue {
namespace {

QNetworkCookie ToQt(const CookieRecord& record) {
    QNetworkCookie cookie(QByteArray::fromStdString(record.name), QByteArray::fromStdString(record.value));
    // A host-only cookie has no domain of its own: the origin's host is its domain.
    if (record.includeSubdomains) cookie.setDomain(QString::fromStdString(record.domain));
    cookie.setPath(QString::fromStdString(record.path));
    cookie.setSecure(record.secure);
    cookie.setHttpOnly(record.httpOnly);
    // An expiry of 0 stands for a session cookie: it gets no date, which is how Qt knows one, and
    // FromQt turns it back into 0.
    if (record.expires > 0) cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(record.expires));
    return cookie;
}

// The store is given an origin with each cookie because ToQt leaves a host-only cookie without a
// domain. The leading dot is cookie notation and no part of a host name, so a secure record for
// ".example.cn" gets the https origin of example.cn.
QUrl OriginOf(const CookieRecord& record) {
    QString host = QString::fromStdString(record.domain);
    if (host.startsWith('.')) host.remove(0, 1);
    return QUrl((record.secure ? "https://" : "http://") + host + "/");
}

// The leading dot is what tells a cookie for subdomains from a host-only one, and it stays in the
// domain, so ".example.cn" and "example.cn" give two different identities.
CookieRecord FromQt(const QNetworkCookie& cookie) {
    CookieRecord record;
    record.domain = cookie.domain().toStdString();
    record.includeSubdomains = record.domain.starts_with('.');
    // Left empty, the path would give a cookie another identity than the same one stored under
    // "/".
    record.path = cookie.path().isEmpty() ? "/" : cookie.path().toStdString();
    record.secure = cookie.isSecure();
    record.httpOnly = cookie.isHttpOnly();
    record.expires = cookie.isSessionCookie() ? 0 : cookie.expirationDate().toSecsSinceEpoch();
    record.name = cookie.name().toStdString();
    record.value = cookie.value().toStdString();
    return record;
}

// The key leaves out value and expiry, so a changed cookie keeps its key and can be compared with
// the one held. The tabs keep neighbouring parts from running together.
QString Identity(const CookieRecord& record) {
    return QString::fromStdString(record.domain + '\t' + record.path + '\t' + record.name);
}

// View and interface are one object: Widget() returns the pane itself, and when its Qt parent
// deletes the widget, the WebPane goes with it.
class Pane : public QWebEngineView, public WebPane {
public:
    Pane(QWebEngineProfile* profile, QWidget* parent) : QWebEngineView(parent) {
        auto* page = new QWebEnginePage(profile, this);
        setPage(page);
        // The forum's pages get no right-click menu; the rest of the window keeps its own.
        setContextMenuPolicy(Qt::NoContextMenu);
        // The engine sends an empty address when the mouse leaves a link, which clears the status
        // text again.
        connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& url) { hovered_ = url; });
        connect(page, &QWebEnginePage::loadStarted, this, [this] { Notify(onLoadStarted); });
        // The address can change without a load, as in a jump within a page, so both signals lead
        // to the same handler. One navigation may therefore call it twice.
        connect(page, &QWebEnginePage::urlChanged, this, [this] { Notify(onLoadStarted); });
        // Not taking the request (no openIn) refuses the new window; the answer runs after
        // the engine has finished asking.
        connect(page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
            // The request is a reference good only during the signal, so its address is copied for
            // the queued call. With the pane as context, that call is dropped if the pane is
            // deleted first.
            const QString requested = request.requestedUrl().toString();
            QMetaObject::invokeMethod(
                this,
                [this, requested] {
                    if (onNewWindowRequested) onNewWindowRequested(requested);
                },
                Qt::QueuedConnection);
        });
    }
    ~Pane() override {
        // The page must go before its profile, which outlives every pane.
        delete page();
    }

    QWidget* Widget() override { return this; }
    void Navigate(const QString& address) override { setUrl(QUrl::fromUserInput(address)); }
    void Back() override { back(); }
    void Forward() override { forward(); }
    void Reload() override { reload(); }
    void Stop() override { stop(); }
    QString Address() const override { return url().toString(); }
    QString Title() const override { return title(); }
    QString StatusText() const override { return hovered_; }

private:
    // The handler is read when the signal arrives, so a window can assign it after creating the
    // pane. Calling an empty std::function would throw.
    static void Notify(const std::function<void()>& event) {
        if (event) event();
    }
    QString hovered_;
};

// Owns the bookkeeping that tells the pages' cookie changes from echoes of the jar's. AddCookies
// and ReplaceCookies note what they are about to do in fromJar_ and quietRemovals_, then ask the
// store; its reports arrive later in Added and Removed, which use up those notes and pass on the
// rest through the setup's callbacks. Without the notes, each cookie copied from the jar would be
// written back to it. Prepare must come first, since it creates the profile the others work on.
class Module : public WebModule {
public:
    void Prepare(const WebProfileSetup& setup) override {
        // Returning here keeps the first setup's callbacks in force and the store's signals
        // connected once.
        if (profile_) return;
        setup_ = setup;
        profile_ = new QWebEngineProfile(QStringLiteral("lanyue"), qApp);
        profile_->setPersistentStoragePath(setup.storageFolder);
        profile_->setCachePath(setup.storageFolder + "/cache");
        // With cookies held in memory alone, a new profile starts with none, which is why held_
        // may start empty.
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QWebEngineCookieStore* store = profile_->cookieStore();
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, qApp,
                         [this](const QNetworkCookie& cookie) { Added(FromQt(cookie)); });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, qApp,
                         [this](const QNetworkCookie& cookie) { Removed(FromQt(cookie)); });
    }

    // With A and B held and B and C given, A is deleted quietly, an unchanged B is skipped by
    // AddCookies and C is set. held_ is not edited here: the store works asynchronously and
    // Removed drops the entry when the report comes.
    void ReplaceCookies(const std::vector<CookieRecord>& cookies) override {
        QSet<QString> wanted;
        for (const CookieRecord& record : cookies) wanted.insert(Identity(record));
        for (auto it = held_.cbegin(); it != held_.cend(); ++it) {
            if (wanted.contains(it.key())) continue;
            quietRemovals_.insert(it.key());
            profile_->cookieStore()->deleteCookie(ToQt(it.value()), OriginOf(it.value()));
        }
        AddCookies(cookies);
    }

    void AddCookies(const std::vector<CookieRecord>& cookies) override {
        for (const CookieRecord& record : cookies) {
            const QString key = Identity(record);
            auto it = held_.constFind(key);
            if (it != held_.cend() && it.value() == record) continue;
            // Changing a cookie reports the old one removed first: that is the jar's change.
            if (it != held_.cend()) quietRemovals_.insert(key);
            // Noted before the store is asked, so that the report finds the entry waiting.
            fromJar_.insert(key, record);
            profile_->cookieStore()->setCookie(ToQt(record), OriginOf(record));
        }
    }

    WebPane* CreatePane(QWidget* parent) override { return new Pane(profile_, parent); }

private:
    void Added(const CookieRecord& record) {
        const QString key = Identity(record);
        // A mark still here had no removal report to use it up; left in place, it would hide the
        // next removal made by a page.
        quietRemovals_.remove(key);
        auto it = held_.constFind(key);
        bool known = it != held_.cend() && it.value() == record;
        if (auto jar = fromJar_.constFind(key); jar != fromJar_.cend()) {
            // A report counts as an echo only when it equals the record the jar gave. If a page
            // set another value meanwhile, the record differs and goes to the jar; the note is
            // erased either way, as it answers for one report.
            known = known || jar.value() == record;
            fromJar_.erase(jar);
        }
        held_.insert(key, record);
        if (!known && setup_.cookieSet) setup_.cookieSet(record);
    }
    // Each mark silences one removal. When a page changes a cookie from 1 to 2, no mark exists:
    // the old record is reported removed here, then Added reports the new one.
    void Removed(const CookieRecord& record) {
        const QString key = Identity(record);
        held_.remove(key);
        if (quietRemovals_.remove(key)) return;
        if (setup_.cookieRemoved) setup_.cookieRemoved(record);
    }

    QWebEngineProfile* profile_ = nullptr;
    WebProfileSetup setup_;
    QHash<QString, CookieRecord> held_;     // the profile's cookies as its store reported them
    QSet<QString> quietRemovals_;           // removed to follow the jar: not the pages' doing
    QHash<QString, CookieRecord> fromJar_;  // set from the jar, not yet reported by the store
};

}  // namespace
}  // namespace lanyue

// C linkage keeps the symbol's name as written, so it can be looked up by kWebModuleEntry. The
// version is compared before the module is built, and every matching call returns the same static
// object, which the caller must not delete.
extern "C" Q_DECL_EXPORT lanyue::WebModule* lanyue_web_module(int interfaceVersion) {
    if (interfaceVersion != lanyue::kWebModuleInterface) return nullptr;
    static lanyue::Module module;
    return &module;
}
