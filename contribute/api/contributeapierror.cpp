// SPDX-License-Identifier: MIT
#include "contribute/api/contributeapierror.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace qvn {

namespace {

// Builds the errors that contribution calls throw, each pairing the full detail with a sentence
// for screens. The constructor is private, so http and decoding decide which kind, status and text
// go together.
constexpr qsizetype kShownBodyChars = 160;

QString utf8OrEmpty(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of leaving it pending for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

ContributeAPIError::ContributeAPIError(Kind kind, int status, QString detail, const QString &text)
    : APIFailure(text)
    , m_kind(kind)
    , m_status(status)
    , m_detail(std::move(detail))
{
}

ContributeAPIError ContributeAPIError::http(int status, const QByteArray &body)
{
    const QString text = utf8OrEmpty(body);
    if (text.isEmpty()) {
        return ContributeAPIError(Kind::http, status, text,
            QCoreApplication::translate("ContributeAPI", "Server error %1").arg(status));
    }
    // Counts UTF-16 units: with a high surrogate at index 159 of a longer body, 159 units are
    // shown.
    qsizetype cut = std::min(text.size(), kShownBodyChars);
    // Never split a surrogate pair: a lone half is not text.
    if (cut < text.size() && text.at(cut - 1).isHighSurrogate())
        --cut;
    // The two-argument arg fills both places in one pass, so a "%1" inside the body stays as it
    // is.
    return ContributeAPIError(Kind::http, status, text,
        QCoreApplication::translate("ContributeAPI", "Server error %1: %2")
            .arg(QString::number(status), text.left(cut)));
}

ContributeAPIError ContributeAPIError::decoding(const QString &message)
{
    return ContributeAPIError(Kind::decoding, 0, message,
        QCoreApplication::translate("ContributeAPI", "Unexpected server answer (%1)").arg(message));
}

bool ContributeAPIError::isClientError() const
{
    // So 404 gives true, while 409, 503 and any decoding failure give false.
    return m_kind == Kind::http && m_status >= 400 && m_status < 500 && m_status != 408 && m_status != 409
        && m_status != 429;
}

} // namespace qvn
