// SPDX-License-Identifier: MIT
#include "shell/signin/portalcookiestore.h"

#include "core/portalauth.h"
#include "platform/keychain/keychainstore.h"
#include "shell/signin/portalcookiejar.h"

#include <QDateTime>
#include <QFuture>
#include <QLoggingCategory>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

namespace qvn {

namespace {
// Carries one host's cookies between the jar and a single keychain item. `save` compares the jar's
// encoding with `m_latest` and parks a difference in `m_pending`; the clock window or a direct
// `flush` then hands it to a one-thread pool. `restore` and `clear` use the keychain on the
// calling thread. The pool's job touches no member of the store and reports a failure only through
// the shared `WriterState`.
Q_LOGGING_CATEGORY(lcCookies, "qvn.signin.cookies", QtInfoMsg)
}

// Owned jointly by the store and the queued writes, so a job can set the flag without holding a
// pointer to the store.
struct PortalCookieStore::WriterState
{
    QMutex mutex;
    bool writeFailed = false; ///< under mutex
};

PortalCookieStore::PortalCookieStore(
    PortalCookieJar &jar, std::shared_ptr<KeychainStore> keychain, Clock &clock)
    : m_jar(jar)
    , m_keychain(std::move(keychain))
    , m_clock(clock)
    , m_writerState(std::make_shared<WriterState>())
{
    Q_ASSERT(m_keychain);
    m_writer.setMaxThreadCount(1);
}

PortalCookieStore::~PortalCookieStore()
{
    flush();
    waitForWrites();
}

QFuture<void> PortalCookieStore::adoptWebViewCookies(
    const QString &host, const QList<QNetworkCookie> &webCookies)
{
    for (const QNetworkCookie &cookie : webCookies) {
        if (PortalAuth::cookieMatchesHost(cookie.domain(), host))
            m_jar.put(cookie);
    }
    save(host);
    return flush();
}

void PortalCookieStore::save(const QString &host)
{
    const auto data = PortalAuth::encodeCookies(m_jar.cookies(), host);
    if (!data)
        return;
    {
        QMutexLocker lock(&m_writerState->mutex);
        if (std::exchange(m_writerState->writeFailed, false))
            m_latest.reset(); // what the item holds is not known: the next change is written
    }
    // After a failed write `m_latest` is empty and cannot equal `data`, so even an unchanged
    // encoding is noted again.
    if (data == m_latest) {
        m_pending.reset(); // back to what the item holds
        return;
    }
    m_pending = data;
    // Later changes do not restart the window: changes at 0, 2 and 4 s give one write at 5 s, with
    // the last encoding.
    if (!m_window)
        m_window = m_clock.callAfter(kWriteDelaySeconds, [this] {
            // This token has already fired, so it is dropped before `flush` would try to cancel
            // it.
            m_window.reset();
            flush();
        });
}

QFuture<void> PortalCookieStore::flush()
{
    cancelWindow();
    if (!m_pending)
        return QtFuture::makeReadyFuture();
    const QByteArray data = *std::exchange(m_pending, std::nullopt);
    // Set before the write has ended, so a `save` in the meantime compares with what is on its
    // way; `writeFailed` undoes this later.
    m_latest = data;
    return QtConcurrent::run(&m_writer, [keychain = m_keychain, state = m_writerState, data] {
        const auto written = keychain->write(
            data, QLatin1String(kAccount), KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        if (written)
            return;
        qCWarning(lcCookies) << "portal cookies not kept:" << written.error();
        QMutexLocker lock(&state->mutex);
        state->writeFailed = true;
    });
}

void PortalCookieStore::waitForWrites()
{
    m_writer.waitForDone();
}

void PortalCookieStore::restore(const QString &host)
{
    const auto item = m_keychain->read(QLatin1String(kAccount));
    if (!item) {
        qCWarning(lcCookies) << "portal cookies not restored:" << item.error();
        return;
    }
    if (!item.value())
        return;
    m_latest = *item.value();
    // The clock counts in seconds and Qt in milliseconds: 12.5 becomes 12500.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(m_clock.now() * 1000.0), Qt::UTC);
    for (const QNetworkCookie &cookie : PortalAuth::decodeCookies(*item.value(), now)) {
        if (PortalAuth::cookieMatchesHost(cookie.domain(), host))
            m_jar.put(cookie);
    }
}

void PortalCookieStore::clear(const QString &host)
{
    cancelWindow();
    m_pending.reset();
    // A write still queued must not bring the item back after it is deleted.
    waitForWrites();
    const auto removed = m_keychain->remove(QLatin1String(kAccount));
    if (!removed)
        qCWarning(lcCookies) << "portal cookies not deleted:" << removed.error();
    // Emptied even when the delete failed, so the next `save` that finds cookies is not taken for
    // unchanged.
    m_latest.reset();
    m_jar.removeForHost(host);
}

void PortalCookieStore::cancelWindow()
{
    if (m_window)
        m_clock.cancel(*std::exchange(m_window, std::nullopt));
}

} // namespace qvn
