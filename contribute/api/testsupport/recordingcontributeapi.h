// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"
#include "core/async.h"

#include <QHash>
#include <QJsonDocument>
#include <QList>

namespace qvn::test {

/// A contribution server for tests: records every request and answers from a script, so a
/// test sees exactly what a call sent and decides what comes back.
///
/// The answer to a request is the one `byPath` holds for its path without the query, else the
/// next of `queue`, else `otherwise`. With a `clock` and a `delayS`, each answer comes only
/// after that much clock time (the request is recorded at once). Header-only, never linked
/// into the program; main thread.
class RecordingContributeAPI : public ContributeAPI
{
public:
    struct Sent
    {
        QByteArray method;
        QString path;
        std::optional<QByteArray> body;
        Headers headers;
        /// The body as a JSON object; empty when there is none or it is not one.
        [[nodiscard]] QJsonObject json() const
        {
            return QJsonDocument::fromJson(body.value_or(QByteArray())).object();
        }
    };

    QList<Sent> sent;
    QHash<QString, Answer> byPath;
    QList<Answer> queue;
    Answer otherwise { {}, 200 };
    Clock *clock = nullptr;
    double delayS = 0;

    QCoro::Task<Answer> rawRequest(
        QByteArray method, QString path, std::optional<QByteArray> body, Headers headers) override
    {
        sent.append({ method, path, body, headers });
        if (clock && delayS > 0)
            co_await sleep(*clock, delayS);
        const auto scripted = byPath.constFind(path.section(u'?', 0, 0));
        Answer answer = scripted != byPath.cend() ? *scripted
            : queue.isEmpty()                     ? otherwise
                                                  : queue.takeFirst();
        co_return answer; // a copy: co_return moves from what it is given
    }

    /// The requests whose path starts with `prefix`, in order.
    [[nodiscard]] QList<Sent> to(const QString &prefix) const
    {
        QList<Sent> out;
        for (const Sent &s : sent) {
            if (s.path.startsWith(prefix))
                out.append(s);
        }
        return out;
    }
};

} // namespace qvn::test
