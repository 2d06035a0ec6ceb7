// SPDX-License-Identifier: MIT
#include "platform/network/replybodycap.h"

#include <QNetworkReply>
#include <QPointer>
#include <utility>

namespace qvn {

// Counts a network reply's bytes as they come in and aborts the reply once they pass a cap. The
// reply's signals and the final request for the body run the same two checks on one shared state.
// The first failed check latches, so later data is ignored.
struct ReplyBodyCap::State
{
    QPointer<QNetworkReply> reply;
    qint64 maxBytes = 0;
    QByteArray body;
    bool exceeded = false;

    void stop()
    {
        // Set before the abort, which can emit finished at once: slots run by it already see the
        // cap as passed.
        exceeded = true;
        body = QByteArray();
        if (reply && reply->isRunning())
            reply->abort();
    }

    void checkDeclaredLength()
    {
        if (exceeded || !reply)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            stop();
    }

    // With a cap of 10 and 8 bytes held, 2 more are taken, while 3 stop the reply.
    void collect()
    {
        if (exceeded || !reply)
            return;
        // Asked before reading, so an oversized delivery is never copied.
        if (reply->bytesAvailable() > maxBytes - body.size()) {
            stop();
            return;
        }
        body += reply->readAll();
    }
};

ReplyBodyCap::ReplyBodyCap(QNetworkReply *reply, qint64 maxBytes)
    : m_state(std::make_shared<State>())
{
    m_state->reply = reply;
    // A negative cap counts as 0, so the first byte stops the reply.
    m_state->maxBytes = qMax<qint64>(0, maxBytes);
    // The lambdas keep the state alive for as long as the reply can emit.
    QObject::connect(
        reply, &QNetworkReply::metaDataChanged, reply, [state = m_state] { state->checkDeclaredLength(); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state = m_state] { state->collect(); });
}

qint64 ReplyBodyCap::maxBytes() const
{
    return m_state->maxBytes;
}

bool ReplyBodyCap::exceeded() const
{
    return m_state->exceeded;
}

QByteArray ReplyBodyCap::takeBody()
{
    m_state->checkDeclaredLength();
    m_state->collect();
    if (m_state->exceeded)
        return {};
    return std::exchange(m_state->body, QByteArray());
}

QString ReplyBodyCap::describe(qint64 bytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    // 1572864 is one and a half mebibytes, so it stays "1572864 bytes".
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QStringLiteral("%1 MB").arg(bytes / kMiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace qvn
