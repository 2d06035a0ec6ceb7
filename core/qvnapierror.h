// SPDX-License-Identifier: MIT
#pragma once

#include "core/apifailure.h"

namespace qvn {

/// The REST error: an unusable URL, an answer status outside 200–299 (with the answer body as
/// UTF-8 text, empty when it is not UTF-8), an answer that does not decode, or an answer body
/// larger than the client accepts.
class QVNAPIError : public APIFailure
{
public:
    enum class Kind { badURL, http, decoding, tooLarge };

    [[nodiscard]] static QVNAPIError badURL();
    [[nodiscard]] static QVNAPIError http(int status, const QString &body);
    [[nodiscard]] static QVNAPIError decoding(const QString &message);
    /// The answer body passed `maxBytes` and was dropped unread.
    [[nodiscard]] static QVNAPIError tooLarge(qint64 maxBytes);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isHttp(int status) const { return m_kind == Kind::http && m_status == status; }
    [[nodiscard]] int status() const { return m_status; } ///< 0 unless `http`
    [[nodiscard]] QString body() const { return m_detail; } ///< the answer text for `http`
    /// `decoding`: the detail; `tooLarge`: the cap as shown ("16 MB").
    [[nodiscard]] QString message() const { return m_detail; }

private:
    QVNAPIError(Kind kind, int status, const QString &detail, const QString &text);

    Kind m_kind;
    int m_status = 0;
    QString m_detail;
};

} // namespace qvn
