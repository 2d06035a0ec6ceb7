// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QString>

namespace qvn {

class Clock;
class KeychainStore;
class PortalCookieJar;

/// The portal's cookies for the API host: kept in the API client's jar while the app runs and
/// in the keychain item "qvn.sso.portalCookies" (this device only) across restarts, never in a
/// plain file or setting. Every operation takes the host of the configured base URL; an empty
/// host matches no cookie. Keychain failures are logged by account and never by content, and
/// change nothing: an item that cannot be read restores nothing and is not overwritten by a
/// restore. Main thread; the jar, keychain and clock must outlive the store.
class PortalCookieStore
{
public:
    static constexpr const char *kAccount = "qvn.sso.portalCookies";

    PortalCookieStore(PortalCookieJar &jar, KeychainStore &keychain, Clock &clock);

    /// Puts the browser's cookies that match `host` into the jar, then `save`s.
    void adoptWebViewCookies(const QString &host, const QList<QNetworkCookie> &webCookies);
    /// Writes the jar's cookies of `host` to the keychain; with none, the item stays as it was.
    void save(const QString &host);
    /// Puts the stored, unexpired cookies of `host` into the jar.
    void restore(const QString &host);
    /// Deletes the keychain item and the jar's cookies of `host`.
    void clear(const QString &host);

private:
    PortalCookieJar &m_jar;
    KeychainStore &m_keychain;
    Clock &m_clock;
};

} // namespace qvn
