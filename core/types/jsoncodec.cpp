// SPDX-License-Identifier: MIT
#include "core/types/jsoncodec.h"

#include "core/types/serverdate.h"

#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace qvn {

// Does the non-template work of the JSON codec: looking up keys, parsing bytes and decoding
// scalars and dates. Lookups report a missing key as undefined and leave it to the caller whether
// that is an error. Decoders are strict about the JSON type and throw JsonDecodeError on a
// mismatch, which the field and container codecs pass on with the place added or, for lenient
// fields, drop.
JsonKeyedObject::JsonKeyedObject(const QJsonObject &object)
    : m_object(object)
{
}

QJsonValue JsonKeyedObject::value(const char *fieldName) const
{
    const QLatin1StringView name(fieldName);
    auto found = m_object.constFind(name);
    if (found == m_object.constEnd()) {
        // The snake_case form of each field name is worked out once per thread (looked up by
        // the name's text, without copying it).
        thread_local QHash<QByteArray, QString> snakeForms;
        const QByteArray key = QByteArray::fromRawData(fieldName, name.size());
        auto snake = snakeForms.constFind(key);
        // `key` only borrows the caller's characters, so the stored entry gets its own copy: the
        // cache outlives this call.
        if (snake == snakeForms.cend())
            snake = snakeForms.insert(QByteArray(fieldName, name.size()), snakeCaseKey(QString(name)));
        found = m_object.constFind(*snake);
    }
    return found != m_object.constEnd() ? found.value() : QJsonValue(QJsonValue::Undefined);
}

QJsonValue JsonKeyedObject::firstOf(std::initializer_list<const char *> fieldNames) const
{
    for (const char *name : fieldNames) {
        const QJsonValue json = value(name);
        // Null counts as absent here, so a null under the first name lets the next one answer.
        if (!json.isUndefined() && !json.isNull())
            return json;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString jsonKey(const char *fieldName, JsonKeyStyle style)
{
    const QString name = QString::fromLatin1(fieldName);
    return style == JsonKeyStyle::SnakeCase ? snakeCaseKey(name) : name;
}

std::optional<QString> decodeFirstString(
    const JsonKeyedObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue json = object.value(key);
        // Unlike `firstOf`, this also passes over values of another type: 5 under the first key
        // and "x" under the second gives "x".
        if (json.isString())
            return json.toString();
    }
    return std::nullopt;
}

QJsonValue parseJsonBytes(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        throw JsonDecodeError(
            QStringLiteral("not JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    }
    // After a parse without error the document holds an array or an object, so what is no array is
    // an object.
    if (document.isArray())
        return document.array();
    return document.object();
}

QString JsonCodec<QString>::decode(const QJsonValue &json)
{
    if (!json.isString())
        throw JsonDecodeError(QStringLiteral("expected text"));
    return json.toString();
}

bool JsonCodec<bool>::decode(const QJsonValue &json)
{
    if (!json.isBool())
        throw JsonDecodeError(QStringLiteral("expected true or false"));
    return json.toBool();
}

double JsonCodec<double>::decode(const QJsonValue &json)
{
    if (!json.isDouble())
        throw JsonDecodeError(QStringLiteral("expected a number"));
    return json.toDouble();
}

namespace {

template <typename Int> Int decodeWhole(const QJsonValue &json)
{
    if (!json.isDouble())
        throw JsonDecodeError(QStringLiteral("expected a whole number"));
    const double value = json.toDouble();
    // The upper bound is the negated minimum because that is a power of two and exact as a double,
    // while the largest qint64 would round up to 2^63 and let that value through to an overflowing
    // cast. For int, 2147483647 passes; 2147483648 and 1.5 fail.
    if (std::trunc(value) != value || value < double(std::numeric_limits<Int>::min())
        || value >= -double(std::numeric_limits<Int>::min())) {
        throw JsonDecodeError(QStringLiteral("expected a whole number"));
    }
    return Int(value);
}

} // namespace

int JsonCodec<int>::decode(const QJsonValue &json)
{
    return decodeWhole<int>(json);
}

qint64 JsonCodec<qint64>::decode(const QJsonValue &json)
{
    return decodeWhole<qint64>(json);
}

QJsonObject JsonCodec<QJsonObject>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        throw JsonDecodeError(QStringLiteral("expected an object"));
    return json.toObject();
}

QJsonValue JsonCodec<QDateTime>::encode(const QDateTime &value, JsonKeyStyle)
{
    return iso8601String(value);
}

QDateTime JsonCodec<QDateTime>::decode(const QJsonValue &json)
{
    std::optional<QDateTime> date;
    if (json.isDouble())
        date = dateFromEpochNumber(json.toDouble());
    else if (json.isString())
        date = parseServerDate(json.toString());
    else
        throw JsonDecodeError(QStringLiteral("expected a date"));
    // A number or text that gives no date fails like a wrong type, so the field's rule decides
    // what happens.
    if (!date)
        throw JsonDecodeError(QStringLiteral("unreadable date"));
    return *date;
}

} // namespace qvn
