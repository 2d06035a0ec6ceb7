// SPDX-License-Identifier: MIT
#pragma once

#include "core/appservices.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace qvn {

class APIClient;
class Clock;

/// The profile photos the avatar views show, each loaded once and kept decoded for the life
/// of the process (until `reset`). Keys are photo addresses exactly as records give them: an
/// absolute address or a path under the server's base address; two texts for one file are two
/// entries.
///
/// Per address: absent → in flight → stored or failed. An answer that is an HTTP failure or a
/// body that does not decode (a web page, a picture over 16 MB or 40 megapixels, which is
/// refused before decoding) fails the address until `reset`. A transport failure (no HTTP
/// answer: offline, a time-out) leaves it absent but not asked again for a minute of the
/// injected clock; `retryDue` then tells the views, which ask again while shown.
///
/// `reset` (sign-out, the own photo changed) forgets stored and failed addresses and emits
/// `storeReset`; loads in flight finish and store their result afterwards, and until then a
/// new load of their address makes no second request.
///
/// Main thread; bytes are decoded on the global thread pool. The API client and the clock
/// must outlive the store.
class ProfilePhotoStore : public QObject, public PhotoStoreControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the one store.")

public:
    static constexpr double kRetrySeconds = 60;

    ProfilePhotoStore(APIClient &api, Clock &clock, QObject *parent = nullptr);
    ~ProfilePhotoStore() override;

    /// The stored image, or a null image.
    [[nodiscard]] QImage cachedImage(const QString &address) const;
    [[nodiscard]] bool isFailed(const QString &address) const { return m_failed.contains(address); }
    [[nodiscard]] bool isInflight(const QString &address) const { return m_inflight.contains(address); }
    [[nodiscard]] qsizetype storedCount() const { return m_images.size(); }

    /// Starts loading `address` unless it is stored, failed, in flight or waiting out a
    /// transport failure. Returns at once; `imageStored` follows when the image is in.
    void load(const QString &address);
    void reset() override;

    /// Makes `store` the one the avatar views of `engine` use (they find it through their
    /// engine); null takes it away.
    static void attach(QQmlEngine &engine, ProfilePhotoStore *store);
    /// The store attached to the engine of `qmlObject`, or null.
    [[nodiscard]] static ProfilePhotoStore *of(const QObject *qmlObject);

signals:
    void imageStored(const QString &address);
    void storeReset();
    /// A minute has passed since `address` failed for want of an answer.
    void retryDue(const QString &address);

private:
    enum class Outcome { stored, failed, retryLater };
    void fetch(const QString &address);
    void finish(const QString &address, Outcome outcome, const QImage &image);

    APIClient &m_api;
    Clock &m_clock;
    QHash<QString, QImage> m_images;
    QSet<QString> m_failed;
    QSet<QString> m_inflight;
    QHash<QString, double> m_retryAt; ///< clock time before which an address is not asked
    QList<quint64> m_timers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qvn
