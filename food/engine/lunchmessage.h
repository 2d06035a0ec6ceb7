// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace qvn {

/// What one message on a lunch session's relay channel asks of the session model.
struct LunchMessage
{
    enum class Action {
        refresh, ///< something changed: fetch the session again
        follow, ///< a new round began: move to the session `sessionId`
    };
    Action action = Action::refresh;
    QString sessionId; ///< with `follow`: never empty, at most kMaxSessionIdLength characters

    /// Longer ids are not followed: no session id of the server comes near it.
    static constexpr qsizetype kMaxSessionIdLength = 256;

    /// A JSON object whose "type" is the text "round.new" and whose "session_id" is a text of
    /// 1…kMaxSessionIdLength characters means follow; anything else (not JSON, not an object,
    /// another type, a missing, empty, overlong or non-text id) means refresh. Any bytes.
    [[nodiscard]] static LunchMessage classify(const QByteArray &payload);

    friend bool operator==(const LunchMessage &, const LunchMessage &) = default;
};

} // namespace qvn
