// SPDX-License-Identifier: MIT
#pragma once

// A contribution server in memory behind ContributeAPI, for the uploader's tests: it keeps
// sessions, chunks and finish bodies, and answers with a scripted status (or no answer at all)
// where a test says so.

#include "contribute/api/contributeapi.h"
#include "core/transporterror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <coroutine>
#include <functional>
#include <utility>
#include <vector>

namespace qvn::test {

class FakeContributeServer : public ContributeAPI
{
public:
    struct Session
    {
        QMap<qint64, QByteArray> chunks;
        QList<QJsonObject> finishes;
    };

    /// Asked before each request: a status to answer with instead (0: no HTTP answer at
    /// all), or none to serve it.
    std::function<std::optional<int>(const QByteArray &method, const QString &path)> fault;
    /// Chunk numbers a session request answers as held, besides the stored ones.
    QMap<QString, std::set<qint64>> claimed;
    QMap<QString, Session> sessions;
    QStringList log; ///< "PUT /api/v2/sessions/s/chunks/0", … in order
    /// Requests whose "METHOD /path" starts with this get no answer until `release()`.
    QString holdPrefix;

    QCoro::Task<Answer> rawRequest(
        QByteArray method, QString path, std::optional<QByteArray> body, Headers) override
    {
        const QString line = QString::fromLatin1(method) + u' ' + path;
        log.append(line);
        if (!holdPrefix.isEmpty() && line.startsWith(holdPrefix))
            co_await Held { this };
        if (fault) {
            if (const auto status = fault(method, path)) {
                if (*status == 0)
                    throw TransportError(QNetworkReply::RemoteHostClosedError);
                co_return Answer { QByteArray("injected"), *status };
            }
        }
        co_return serve(method, path, body.value_or(QByteArray()));
    }

    [[nodiscard]] int count(const QString &prefix) const
    {
        return int(std::count_if(
            log.cbegin(), log.cend(), [&](const QString &line) { return line.startsWith(prefix); }));
    }

    /// Requests waiting for `release()`.
    [[nodiscard]] int waiting() const { return int(m_held.size()); }
    /// Holds nothing from now on and lets the held requests go on, in arrival order.
    void release()
    {
        holdPrefix.clear();
        for (std::coroutine_handle<> request : std::exchange(m_held, {}))
            request.resume();
    }

private:
    struct Held
    {
        FakeContributeServer *server;
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> request) { server->m_held.push_back(request); }
        void await_resume() const noexcept { }
    };
    std::vector<std::coroutine_handle<>> m_held;

    Answer serve(const QByteArray &method, const QString &path, const QByteArray &body)
    {
        static const QRegularExpression pattern(
            QStringLiteral("^/api/v2/sessions/([^/]+)(?:/chunks/(\\d+)|/(finish))?$"));
        const auto match = pattern.match(path);
        if (!match.hasMatch())
            return { {}, 404 };
        const QString id = match.captured(1);
        Session &session = sessions[id];
        if (!match.captured(2).isEmpty()) {
            const qint64 seq = match.captured(2).toLongLong();
            if (session.chunks.contains(seq))
                return { {}, 409 };
            session.chunks.insert(seq, body);
            return { {}, 201 };
        }
        if (!match.captured(3).isEmpty()) {
            session.finishes.append(QJsonDocument::fromJson(body).object());
            return { R"({"summary": {"usable_pct": 0.9, "new_m": 12}})", 200 };
        }
        QJsonArray held;
        for (auto it = session.chunks.cbegin(); it != session.chunks.cend(); ++it)
            held.append(it.key());
        for (const qint64 n : claimed.value(id))
            held.append(n);
        return { QJsonDocument(QJsonObject { { "chunks", held } }).toJson(), 200 };
    }
};

} // namespace qvn::test
