// SPDX-License-Identifier: MIT
#include "core/failuretext.h"

#include "core/apifailure.h"
#include "core/qvnapierror.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>

namespace qvn {

namespace {

/// True when brackets outside strings nest no deeper than `limit`.
bool shallow(const QByteArray &json, int limit)
{
    // One forward pass finds the depth before any parser runs. With limit 2, [[[ fails at the
    // third bracket, while {"a":"[[["} passes, because brackets inside a string are not counted.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if ((c == '[' || c == '{') && ++depth > limit)
            return false;
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

} // namespace

std::optional<QString> serverDetail(const QByteArray &body)
{
    // The size is tested first, so the scan runs over at most 65,536 bytes.
    if (body.size() > kMaxDetailBody || !shallow(body, kMaxDetailDepth))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the body an error instead of a remainder
    // kept for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(body);
    if (utf8.hasError())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    // A detail that is missing, not a string or blank falls through to reason. The text goes back
    // untrimmed; failureText trims it.
    for (const QString &key : { QStringLiteral("detail"), QStringLiteral("reason") }) {
        const QJsonValue value = document.object().value(key);
        if (value.isString() && !isBlank(value.toString()))
            return value.toString();
    }
    return std::nullopt;
}

bool readsAsSentence(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 200 || !t.front().isLetter() || !t.contains(u' '))
        return false;
    // "Not found" fails here for want of an end mark, "Forbidden." already failed for want of a
    // space, and "The room is full." passes.
    if (!(t.endsWith(u'.') || t.endsWith(u'!') || t.endsWith(u'?')))
        return false;
    for (const QChar c : t)
        if (c == u'{' || c == u'}' || c == u'[' || c == u']' || c == u'<' || c == u'>')
            return false;
    return true;
}

QString failureText(const std::exception &error, const QString &fallback)
{
    // The pointer form of the cast gives null for other exceptions, which then go to userText.
    if (const auto *api = dynamic_cast<const QVNAPIError *>(&error)) {
        if (api->kind() == QVNAPIError::Kind::http) {
            const auto detail = serverDetail(api->body().toUtf8());
            if (detail && readsAsSentence(*detail))
                return detail->trimmed();
        }
        // A status, a body or a decoder's message means nothing to the user.
        return fallback;
    }
    return userText(error);
}

} // namespace qvn
