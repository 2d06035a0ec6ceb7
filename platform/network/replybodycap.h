// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

class QNetworkReply;

namespace qvn {

/// Holds the body of one network reply to a byte cap while it arrives. A "Content-Length" over
/// the cap stops the reply as soon as the headers are in; for an answer without one (chunked,
/// or read until the connection closes) the running total stops it the moment it passes the
/// cap. A stopped reply finishes as cancelled; `exceeded()` tells the two apart. The body is
/// collected here as it arrives, so no more than the cap plus one delivery is ever held.
///
/// Attach right after sending, before control returns to the event loop. Use on the reply's
/// thread. Copies share one state, which outlives the reply's signals; the reply is not owned.
class ReplyBodyCap
{
public:
    ReplyBodyCap(QNetworkReply *reply, qint64 maxBytes);

    [[nodiscard]] qint64 maxBytes() const;
    /// True once the declared length or the bytes received passed the cap.
    [[nodiscard]] bool exceeded() const;
    /// Once the reply has finished: the whole body (what is still unread in the reply is
    /// taken too and counted). Empty when the cap was passed.
    [[nodiscard]] QByteArray takeBody();

    /// "64 MB" for whole mebibytes, else "<n> bytes": the cap as error texts show it.
    [[nodiscard]] static QString describe(qint64 bytes);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace qvn
