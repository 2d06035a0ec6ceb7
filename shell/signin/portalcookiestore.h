// SPDX-License-Identifier: MIT
#pragma once

#include "platform/clock/clock.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <optional>

namespace qvn {

class KeychainStore;
class PortalCookieJar;

/// The portal's cookies for the API host: kept in the API client's jar while the app runs and
/// in the keychain item "qvn.sso.portalCookies" (this device only) across restarts, never in a
/// plain file or setting. Every operation takes the host of the configured base URL; an empty
/// host matches no cookie. Keychain failures are logged by account and never by content, and
/// change nothing: an item that cannot be read restores nothing and is not overwritten by a
/// restore.
///
/// Writes: a keychain write blocks its thread, and the portal may set cookies on many answers,
/// so `save` only notes the jar's encoding when it differs from what the item holds (or is
/// about to). The first such change opens a window of `kWriteDelaySeconds` on the injected
/// clock; when it closes, the latest encoding is written once. The writes run, in order, on a
/// thread of the store's own, never on the caller's. `flush` writes a noted change at once
/// (the hand-over, the end of the program); the destructor flushes and waits for the writer.
///
/// Main thread; the jar and clock must outlive the store.
class PortalCookieStore
{
public:
    static constexpr const char *kAccount = "qvn.sso.portalCookies";
    /// How long a noted change waits for more before it is written, in seconds.
    static constexpr double kWriteDelaySeconds = 5;

    PortalCookieStore(PortalCookieJar &jar, std::shared_ptr<KeychainStore> keychain, Clock &clock);
    ~PortalCookieStore();
    PortalCookieStore(const PortalCookieStore &) = delete;
    PortalCookieStore &operator=(const PortalCookieStore &) = delete;

    /// Puts the browser's cookies that match `host` into the jar, then `save`s and `flush`es;
    /// the future finishes when the item is written (at once when nothing changed).
    QFuture<void> adoptWebViewCookies(const QString &host, const QList<QNetworkCookie> &webCookies);
    /// Notes the jar's cookies of `host` for the keychain, as told above; with none, or with
    /// the encoding the item already holds, nothing happens.
    void save(const QString &host);
    /// Writes a noted change now (on the writer thread); the future finishes with the write.
    QFuture<void> flush();
    /// Blocks until every write handed to the writer has ended.
    void waitForWrites();
    /// Puts the stored, unexpired cookies of `host` into the jar (read on the caller's thread:
    /// the start-up needs them before the first request).
    void restore(const QString &host);
    /// Forgets a noted change, waits for the writer, deletes the keychain item and the jar's
    /// cookies of `host`.
    void clear(const QString &host);

private:
    /// What the writer thread tells the main thread: a write failed, so the item may not hold
    /// what `m_latest` says.
    struct WriterState;

    void cancelWindow();

    PortalCookieJar &m_jar;
    std::shared_ptr<KeychainStore> m_keychain;
    Clock &m_clock;
    std::shared_ptr<WriterState> m_writerState;
    std::optional<QByteArray> m_latest; ///< what the item holds once the queued writes end
    std::optional<QByteArray> m_pending; ///< noted, not yet handed to the writer
    std::optional<Clock::Token> m_window;
    QThreadPool m_writer; ///< one thread: writes and their order are kept
};

} // namespace qvn
