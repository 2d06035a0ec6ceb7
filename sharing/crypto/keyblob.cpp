// SPDX-License-Identifier: MIT
#include "sharing/crypto/keyblob.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace qvn {

namespace {

// The value under the snake_case key, else under the camelCase one; undefined when neither.
QJsonValue field(const QJsonObject &object, QLatin1StringView snake, QLatin1StringView camel)
{
    // A key that is present wins even when its value is null: {"nonce_b64": null, "nonceB64":
    // "QQ=="} yields null here, and fromJson then refuses the object instead of falling back to
    // the camelCase text.
    const auto it = object.constFind(snake);
    if (it != object.constEnd())
        return *it;
    return object.value(camel);
}

// Used for the two optional fields, where a missing key and an explicit null both leave the member
// unset. The nonce and ciphertext do not pass through here, so null fails their string check.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

// The nonce and ciphertext are written even when empty, since fromJson requires both keys; an
// unset optional gets no key, so it reads back as unset.
QJsonObject KeyBlob::toJson() const
{
    QJsonObject object;
    if (v)
        object.insert(QLatin1StringView("v"), *v);
    if (alg)
        object.insert(QLatin1StringView("alg"), *alg);
    object.insert(QLatin1StringView("nonce_b64"), nonceB64);
    object.insert(QLatin1StringView("ct_b64"), ctB64);
    return object;
}

std::optional<KeyBlob> KeyBlob::fromJson(const QJsonObject &object)
{
    KeyBlob blob;
    const QJsonValue v = object.value(QLatin1StringView("v"));
    if (!isAbsent(v)) {
        // An integer in the JSON number sense: a whole double within int's range.
        const double number = v.toDouble(std::numeric_limits<double>::quiet_NaN());
        // The range test must come before the cast below, because converting an out-of-range
        // double to int is undefined. 1.0 passes; 1.5, 2147483648 and the string "1" are refused.
        if (!v.isDouble() || !std::isfinite(number) || number != std::floor(number)
            || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return std::nullopt;
        blob.v = int(number);
    }
    const QJsonValue alg = object.value(QLatin1StringView("alg"));
    if (!isAbsent(alg)) {
        // Whatever the string says is stored; KeyWrap::unwrap is where it is compared with
        // kAlgorithm.
        if (!alg.isString())
            return std::nullopt;
        blob.alg = alg.toString();
    }
    const QJsonValue nonce = field(object, QLatin1StringView("nonce_b64"), QLatin1StringView("nonceB64"));
    const QJsonValue ct = field(object, QLatin1StringView("ct_b64"), QLatin1StringView("ctB64"));
    if (!nonce.isString() || !ct.isString())
        return std::nullopt;
    blob.nonceB64 = nonce.toString();
    blob.ctB64 = ct.toString();
    return blob;
}

std::optional<KeyBlob> KeyBlob::fromJson(QByteArrayView json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    // A top-level array parses without error, hence the separate object test.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace qvn
