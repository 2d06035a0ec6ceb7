// SPDX-License-Identifier: MIT
#pragma once

#include "core/apifailure.h"

#include <QByteArray>
#include <QString>

namespace qvn {

/// A failure the contribution calls detect themselves: a status outside 200–299 (`http`) or
/// a success answer that does not read (`decoding`). Transport failures are the
/// implementation's own errors and pass unchanged. `userText()` is the text screens show:
/// "Server error 503", "Server error 413: <first 160 characters of the body>",
/// "Unexpected server answer (/api/v2/missions/plan)".
class ContributeAPIError : public APIFailure
{
public:
    enum class Kind { http, decoding };

    /// The body's bytes read as UTF-8; empty when they are not valid UTF-8.
    [[nodiscard]] static ContributeAPIError http(int status, const QByteArray &body);
    [[nodiscard]] static ContributeAPIError decoding(const QString &message);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; } ///< 0 for `decoding`
    [[nodiscard]] QString body() const { return m_detail; } ///< the whole body text for `http`
    [[nodiscard]] QString message() const { return m_detail; } ///< for `decoding`

    /// Whether a retry cannot help: a 4xx status other than 408 (time-out), 409 (conflict)
    /// and 429 (too many requests).
    [[nodiscard]] bool isClientError() const;

private:
    ContributeAPIError(Kind kind, int status, QString detail, const QString &text);

    Kind m_kind;
    int m_status = 0;
    QString m_detail;
};

} // namespace qvn
