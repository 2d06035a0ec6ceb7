// SPDX-License-Identifier: MIT
#include "core/apifailure.h"
#include "core/qvnapierror.h"
#include "core/transporterror.h"
#include "platform/network/replybodycap.h"

namespace qvn {

// Builds the failures that API calls throw, each with a finished sentence for the screen. The
// named QVNAPIError factories compose that text and pass it through this constructor to the
// APIFailure base, while TransportError derives its text from the network code. Catching code then
// uses the free functions at the end, which sort an exception by its dynamic type, so a plain
// std::exception reference is enough.
QVNAPIError::QVNAPIError(Kind kind, int status, const QString &detail, const QString &text)
    : APIFailure(text)
    , m_kind(kind)
    , m_status(status)
    , m_detail(detail)
{
}

QVNAPIError QVNAPIError::badURL()
{
    return QVNAPIError(Kind::badURL, 0, {}, QStringLiteral("The server address is not valid."));
}

QVNAPIError QVNAPIError::http(int status, const QString &body)
{
    QString text = QStringLiteral("Server error ") + QString::number(status);
    // The sentence takes at most the first 160 characters, while the detail passed below keeps the
    // whole body. Status 502 with an empty body gives "Server error 502", with the body "down" it
    // gives "Server error 502: down".
    if (!body.isEmpty())
        text += QStringLiteral(": ") + body.left(160);
    return QVNAPIError(Kind::http, status, body, text);
}

QVNAPIError QVNAPIError::decoding(const QString &message)
{
    return QVNAPIError(Kind::decoding, 0, message,
        QStringLiteral("Unexpected server answer (") + message + QStringLiteral(")."));
}

QVNAPIError QVNAPIError::tooLarge(qint64 maxBytes)
{
    const QString limit = ReplyBodyCap::describe(maxBytes);
    return QVNAPIError(Kind::tooLarge, 0, limit,
        QStringLiteral("The server's answer is larger than ") + limit
            + QStringLiteral(", so it was not read."));
}

namespace {

QString transportText(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The request was cancelled.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The server did not answer in time.");
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::UnknownNetworkError:
        // Two codes share this branch, but only the failed handshake returns here.
        // UnknownNetworkError falls through to the "could not be reached" text.
        if (code == QNetworkReply::SslHandshakeFailedError)
            return QStringLiteral("A secure connection to the server could not be made.");
        [[fallthrough]];
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("The server could not be reached. Check your connection.");
    default:
        return QStringLiteral("The network request failed.");
    }
}

} // namespace

TransportError::TransportError(QNetworkReply::NetworkError code, const QString &detail)
    : APIFailure(transportText(code))
    , m_code(code)
    , m_detail(detail)
{
}

bool isCancellationError(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for another type instead of throwing, so any
    // other exception counts as not cancelled.
    const auto *transport = dynamic_cast<const TransportError *>(&error);
    return transport && transport->isCancellation();
}

bool isCancellationError(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null has to be answered before
    // the try block.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Picks the overload for std::exception references above, so this does not call itself.
        return isCancellationError(e);
    } catch (...) {
        return false;
    }
}

QString userText(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const APIFailure *>(&error))
        return failure->userText();
    return QStringLiteral("Something went wrong.");
}

} // namespace qvn
