// SPDX-License-Identifier: MIT
#include "hunt/engine/beaconquery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

namespace qvn {

namespace {

// Builds the request paths of the beacon hunt and extracts a text from a failed answer. Both path
// functions pass names with optional values to one query builder, which drops, sorts, escapes and
// joins them, so the order in which a caller lists its items never shows in the path.
QString encoded(const QString &text)
{
    // Everything but the unreserved characters is escaped, so "&", "=", "+" and "#" in a
    // value reach the server as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// An absent number stays absent, which lets the query builder drop it; 8.5 becomes "8.5000000".
std::optional<QString> fixed7(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    // QString::asprintf formats as the C locale does, never with a decimal comma.
    return QString::asprintf("%.7f", *value);
}

QString jsonText(const QJsonValue &value)
{
    // QJsonDocument holds only arrays and objects: wrap the value and cut the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // Compact output has no surrounding whitespace, so the first and last bytes are exactly the
    // brackets: [5] gives 5.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace

QString beaconQueryString(QList<BeaconQueryItem> items)
{
    // Must run before the loop below, which dereferences every value unchecked. A value that is
    // present but empty stays and is sent as "level=".
    items.removeIf([](const BeaconQueryItem &item) { return !item.second; });
    std::stable_sort(items.begin(), items.end(),
        [](const BeaconQueryItem &a, const BeaconQueryItem &b) { return a.first < b.first; });
    QStringList parts;
    for (const auto &[name, value] : items)
        parts << encoded(name) + u'=' + encoded(*value);
    if (parts.isEmpty())
        return {};
    return u'?' + parts.join(u'&');
}

QString beaconHuntPath(std::optional<double> lon, std::optional<double> lat, std::optional<QString> level,
    std::optional<QString> building, qint64 limit)
{
    return QStringLiteral("/api/beacons/hunt")
        + beaconQueryString({ { QStringLiteral("lon"), fixed7(lon) }, { QStringLiteral("lat"), fixed7(lat) },
            { QStringLiteral("level"), std::move(level) },
            { QStringLiteral("building"), std::move(building) },
            { QStringLiteral("limit"), QString::number(limit) } });
}

QString beaconLeaderboardPath(const QString &period)
{
    return QStringLiteral("/api/beacons/leaderboard")
        + beaconQueryString({ { QStringLiteral("period"), period } });
}

QString beaconErrorDetail(const QByteArray &body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject object = document.object();
        // Presence is tested apart from the value: a null detail gives the text "null", while a
        // missing one falls through to the whole body.
        if (object.contains(QLatin1String("detail"))) {
            const QJsonValue detail = object.value(QLatin1String("detail"));
            return detail.isString() ? detail.toString() : jsonText(detail);
        }
    }
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens on assignment to the QString, so hasError() may only be asked
    // afterwards.
    const QString text = decoder(body);
    return decoder.hasError() ? QString() : text;
}

} // namespace qvn
