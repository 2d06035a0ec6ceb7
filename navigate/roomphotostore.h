// SPDX-License-Identifier: MIT
#pragma once

#include "navigate/roomphotoanswer.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace qvn {

class Clock;

/// Room photos from the university's room-information service: a room code becomes the
/// address of its first photo, or the answer that it has none, remembered for the life of the
/// store. The program makes one and passes it to the navigate screen; main thread only.
///
/// Requests go straight to the service (`AppConfig::roomInfoBaseURL`) with a network access
/// manager of the store's own: no credentials, cookies, cache or extra headers, no redirects
/// followed. A room record is capped at 1 MB while it arrives and given 60 s on the store's
/// clock. Only a definitive answer is remembered: a usable photo, a record without one, 404 or
/// 410. Transport errors, time-outs, aborts, an over-long body and every other status give no
/// photo this time and leave the room to be asked again. A code without a room key is never
/// asked for; a key without a photo of its own falls back once to the key one level up
/// ("XY E 41.2" → "XY E 41"), whose answer is remembered under the first key only.
class RoomPhotoStore : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxRecordBytes = 1024 * 1024;
    static constexpr double kTimeoutS = 60;

    /// `baseURL`: the service; none: no photo is ever requested. `clock`: for the time-out,
    /// outlives the store. `network`: the manager to send with (tests); none: one of its own.
    RoomPhotoStore(std::optional<QUrl> baseURL, Clock &clock, QNetworkAccessManager *network = nullptr,
        QObject *parent = nullptr);
    ~RoomPhotoStore() override;

    /// The store of the process, made on first use from the process's configuration.

    /// The photo of a room code; never fails. When `requester` is destroyed before the answer,
    /// the request is aborted (and nothing remembered).
    QCoro::Task<std::optional<RoomPhoto>> photo(QString code, QPointer<QObject> requester = {});

    /// What is remembered for a key: nothing, or a photo or none (tests).
    [[nodiscard]] std::optional<std::optional<RoomPhoto>> cached(const QString &key) const;

private:
    enum class Outcome { photo, none, failed };
    struct Fetched
    {
        Outcome outcome = Outcome::failed;
        std::optional<RoomPhoto> photo;
    };

    QCoro::Task<Fetched> fetch(QString key, QPointer<QObject> requester);

    std::optional<QUrl> m_base;
    Clock &m_clock;
    QNetworkAccessManager *m_network = nullptr;
    QHash<QString, std::optional<RoomPhoto>> m_cache;
};

} // namespace qvn
