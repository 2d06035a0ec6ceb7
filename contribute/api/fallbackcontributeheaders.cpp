// SPDX-License-Identifier: MIT
#include "contribute/api/fallbackcontributeheaders.h"

#include "core/apiclient.h"
#include "platform/keychain/keychainstore.h"

#include <QStringDecoder>

namespace qvn {

namespace {

// Reads the configuration and the keychain afresh on each call and keeps no state, so a changed
// token reaches the next request. storedToken turns a failed, absent, undecodable or empty item
// alike into none, which moves the loop on to the next account.
std::optional<QString> storedToken(const QString &account)
{
    const auto item = keychainRead(account);
    if (!item.ok() || !item.value())
        return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(*item.value());
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

ContributeAPI::Headers fallbackContributeHeaders(const AppConfig &config)
{
    ContributeAPI::Headers headers;
    if (const auto basic = config.basicAuthorization())
        headers.insert("Authorization", basic->toUtf8());
    // The signed-in session's token first: it is the one the app writes.
    for (const char *account : { APIClient::kTokenAccount, "qvn.token", "token", "authToken" }) {
        if (const auto token = storedToken(QString::fromLatin1(account))) {
            headers.insert("X-QVN-Token", token->toUtf8());
            break;
        }
    }
    return headers;
}

} // namespace qvn
