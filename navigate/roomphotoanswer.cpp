// SPDX-License-Identifier: MIT
#include "navigate/roomphotoanswer.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qvn {

namespace {

/// Integral JSON numbers are exact in a double up to here.
constexpr double kLargestExactInteger = 9007199254740992.0;

// Takes a room code to the address of its photo in two halves. The first normalises the code into
// a key, offers the shorter key to fall back on, and builds the record's address from it. The
// second reads the record that comes back: it finds the first tab with images, chooses one and
// turns its id into a file address. Input that doesn't fit gives an empty result at the step where
// it fails. All of it works on its arguments alone, so the network and the memory of answers are
// left to the caller.
bool isLettersOnly(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

/// An image counts as a picture when its type is "IMAGE" or absent or not text.
bool isCandidate(const QJsonObject &image)
{
    if (!image.contains(QStringLiteral("id")))
        return false;
    const QJsonValue type = image.value(QStringLiteral("type"));
    return !type.isString() || type.toString() == QStringLiteral("IMAGE");
}

/// "version" as an integer; absent, not a number or not finite: the largest.
qint64 versionOf(const QJsonObject &image)
{
    const QJsonValue version = image.value(QStringLiteral("version"));
    // Taking the largest value puts an image without a usable version behind those with one.
    if (!version.isDouble() || !std::isfinite(version.toDouble()))
        return std::numeric_limits<qint64>::max();
    const double v = std::trunc(version.toDouble());
    // Casting a double outside the qint64 range is undefined, so values near the limit of about
    // 9.22e18 are clamped first.
    if (v >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

/// The images of the first tab whose attachments hold a non-empty list of objects.
QJsonArray imagesOf(const QJsonObject &record)
{
    const QJsonArray tabs = record.value(QStringLiteral("tabs")).toArray();
    if (!std::all_of(tabs.begin(), tabs.end(), [](const QJsonValue &v) { return v.isObject(); }))
        return {}; // "tabs" must be a list of objects
    for (const QJsonValue &tab : tabs) {
        const QJsonValue images
            = tab.toObject().value(QStringLiteral("attachments")).toObject().value(QStringLiteral("images"));
        if (!images.isArray() || images.toArray().isEmpty())
            continue;
        const QJsonArray list = images.toArray();
        // A list holding anything but objects is passed over whole, and the next tab gets its
        // turn.
        if (std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isObject(); }))
            return list;
    }
    return {};
}

} // namespace

std::optional<QString> roomKey(const QString &code)
{
    QString text = code.toUpper();
    // Both separators become spaces, so one split handles mixed forms, and runs of them leave no
    // empty pieces.
    text.replace(u'-', u' ').replace(u'_', u' ');
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    // The size test must stay first, as the others index into the list.
    if (pieces.size() < 3 || !isLettersOnly(pieces[0]) || pieces[1].size() > 2)
        return std::nullopt;
    // No piece is empty after the split, so the joined number has a first character to look at.
    const QString number = pieces.mid(2).join(QString());
    if (!number.front().isDigit())
        return std::nullopt;
    QStringList parts = number.split(u'.');
    QString first = parts.takeFirst();
    // Only the part before the first dot loses its zeros: "041.02" gives "41" and keeps "02".
    while (first.startsWith(u'0'))
        first.remove(0, 1);
    // A number of zeros alone, such as "000", has been stripped to nothing and becomes "0".
    if (first.isEmpty())
        first = QStringLiteral("0");
    QString key = pieces[0] + u' ' + pieces[1] + u' ' + first;
    const QString rest = parts.join(u'.');
    if (!rest.isEmpty())
        key += u'.' + rest;
    return key;
}

std::optional<QString> roomFallbackKey(const QString &key)
{
    // Only the last part goes: "XY E 41.2.3" gives "XY E 41.2".
    const qsizetype dot = key.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    return key.left(dot);
}

std::optional<QJsonObject> pickImage(const QJsonArray &images)
{
    // Only zeros may stand between the underscore and the 1, so "plan_01.jpg" matches and
    // "plan_11.jpg" doesn't.
    static const QRegularExpression numberedOne(
        QStringLiteral("_0*1\\.(jpe?g|png)$"), QRegularExpression::CaseInsensitiveOption);
    std::optional<QJsonObject> lowest;
    qint64 lowestVersion = 0;
    for (const QJsonValue &value : images) {
        const QJsonObject image = value.toObject();
        if (!isCandidate(image))
            continue;
        // A matching name ends the search at once, whatever versions came before it.
        if (numberedOne.match(image.value(QStringLiteral("filename")).toString()).hasMatch())
            return image;
        const qint64 version = versionOf(image);
        // The strict comparison keeps the earlier image on a tie, and the first test lets in a
        // candidate whose version is already the largest value.
        if (!lowest || version < lowestVersion) {
            lowest = image;
            lowestVersion = version;
        }
    }
    return lowest;
}

QUrl roomRecordURL(const QUrl &base, const QString &key)
{
    QUrl url = base;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), QStringLiteral("/v2/rooms/") + key);
    query.addQueryItem(QStringLiteral("lang"), QStringLiteral("en"));
    // This replaces a query the base may already have.
    url.setQuery(query);
    return url;
}

QUrl roomFileURL(const QUrl &base, qint64 id)
{
    QUrl url = base;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), QStringLiteral("/v2/files/") + QString::number(id));
    url.setQuery(query);
    return url;
}

std::optional<RoomPhoto> roomPhotoFromAnswer(const QByteArray &body, const QUrl &base)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const auto image = pickImage(imagesOf(document.object()));
    if (!image)
        return std::nullopt;
    const QJsonValue id = image->value(QStringLiteral("id"));
    if (!id.isDouble())
        return std::nullopt;
    const double whole = std::trunc(id.toDouble());
    // The range is checked before the cast below. The fraction is already gone, so 12.7 names file
    // 12.
    if (!std::isfinite(whole) || whole < 0 || whole > kLargestExactInteger)
        return std::nullopt;
    RoomPhoto photo { roomFileURL(base, qint64(whole)), std::nullopt };
    const QJsonValue alt = image->value(QStringLiteral("altText"));
    if (alt.isString())
        photo.alt = alt.toString();
    return photo;
}

} // namespace qvn
