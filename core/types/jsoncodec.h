// SPDX-License-Identifier: MIT
#pragma once

// The REST records' JSON codec. A record becomes codable by one declarative field table, kept in
// the record's .cpp:
//
//     template <> struct JsonRecord<InviteDTO> {
//         static constexpr auto fields = std::tuple{
//             jsonField("code", &InviteDTO::code),
//             jsonField("url", &InviteDTO::url),
//         };
//     };
//
// and by one declaration in its header, `QVN_JSON_RECORD(InviteDTO);`, which is all a reader
// needs (see "records with a field table" below).
//
// Field names are the record's camelCase names. Encoding writes snake_case keys (or the field
// names themselves, for files the app stores) and leaves absent optionals out. Decoding looks a
// field up under its own name, then under its snake_case form, so "displayName" and
// "display_name" both fill `displayName`; unknown keys are ignored; a missing or null key gives nothing for
// an optional field, the default for a lenient field and a JsonDecodeError for any other field.

#include "core/types/jsondecodeerror.h"
#include "core/types/jsonkeys.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <optional>
#include <tuple>
#include <utility>

namespace qvn {

/// How record field names are written as JSON keys.
enum class JsonKeyStyle {
    SnakeCase, ///< the wire form of the REST API
    FieldNames, ///< the record's own names (files the app writes for itself)
};

/// What a field does when its key is missing or its value does not read.
enum class JsonFieldRule {
    Strict, ///< missing or unreadable fails the record (optionals: missing gives nothing)
    Lenient, ///< missing or unreadable leaves the field at its default and never fails
};

/// One entry of a record's field table. Up to two alias keys are tried after the name.
template <typename C, typename M> struct JsonField
{
    const char *name;
    M C::*member;
    JsonFieldRule rule = JsonFieldRule::Strict;
    const char *alias1 = nullptr;
    const char *alias2 = nullptr;
};

template <typename C, typename M>
constexpr JsonField<C, M> jsonField(const char *name, M C::*member,
    JsonFieldRule rule = JsonFieldRule::Strict, const char *alias1 = nullptr, const char *alias2 = nullptr)
{
    return { name, member, rule, alias1, alias2 };
}

/// Field table of a record: specialise with `static constexpr auto fields = std::tuple{...}`,
/// in the record's .cpp when its header declares it with QVN_JSON_RECORD. An optional `static void
/// afterDecode(T &, const JsonKeyedObject &)` runs after the table (for identifiers sent as numbers, derived
/// defaults and similar record rules).
template <typename T> struct JsonRecord;

/// Text form of an enumeration: specialise with
/// `static constexpr std::array values = {std::pair{E::a, "a"}, ...}`.
template <typename T> struct JsonEnum;

/// Encoder and decoder of one type. Specialised below for the JSON scalars, lists, maps,
/// optionals, dates, records with a field table and enumerations with a text table; a record
/// that needs hand-written rules specialises it directly.
template <typename T> struct JsonCodec;

/// True for a record whose header declares it with QVN_JSON_RECORD: its field table and codec
/// are compiled in the record's .cpp, so a reader needs neither.
template <typename T> inline constexpr bool jsonRecordDeclared = false;

/// A record whose field table is visible here (its own .cpp, or a table local to one file).
template <typename T>
concept JsonFieldTableType = requires
{
    JsonRecord<T>::fields;
};

/// A record coded by its field table: declared by its header, or with its table in sight. The
/// declaration is tested first, so a file that sees both never looks for the table.
template <typename T>
concept JsonRecordType = jsonRecordDeclared<T> || JsonFieldTableType<T>;

template <typename T>
concept JsonEnumType = requires
{
    JsonEnum<T>::values;
};

template <typename T> struct IsStdOptional : std::false_type
{
};
template <typename T> struct IsStdOptional<std::optional<T>> : std::true_type
{
};

/// A JSON object read by field names: the key that is the field name itself, else the key that
/// is its snake_case form ("displayName", then "display_name"). Looked up in place, so large
/// answers read without copying every object into a table.
class JsonKeyedObject
{
public:
    explicit JsonKeyedObject(const QJsonObject &object);
    /// The value under a field name; undefined when missing, null stays null.
    [[nodiscard]] QJsonValue value(const char *fieldName) const;
    /// The first of the names whose value is present and not null; undefined otherwise.
    [[nodiscard]] QJsonValue firstOf(std::initializer_list<const char *> fieldNames) const;

private:
    QJsonObject m_object;
};

/// JSON key of a field name in the given style.
[[nodiscard]] QString jsonKey(const char *fieldName, JsonKeyStyle style);

/// The first of the keys whose value is a text; decoding problems of a key are ignored.
/// Nothing when no key yields a text. Never throws.
[[nodiscard]] std::optional<QString> decodeFirstString(
    const JsonKeyedObject &object, std::initializer_list<const char *> keys);

// ---- encoding and decoding entry points ----

template <typename T>
[[nodiscard]] QJsonValue encodeJson(const T &value, JsonKeyStyle style = JsonKeyStyle::SnakeCase)
{
    return JsonCodec<T>::encode(value, style);
}

template <typename T> [[nodiscard]] T decodeJson(const QJsonValue &json)
{
    return JsonCodec<T>::decode(json);
}

/// Parses bytes and decodes them; malformed JSON is a JsonDecodeError too.
[[nodiscard]] QJsonValue parseJsonBytes(const QByteArray &bytes);

template <typename T> [[nodiscard]] T decodeJsonBytes(const QByteArray &bytes)
{
    return JsonCodec<T>::decode(parseJsonBytes(bytes));
}

template <typename T>
[[nodiscard]] QByteArray encodeJsonBytes(const T &value, JsonKeyStyle style = JsonKeyStyle::SnakeCase)
{
    const QJsonValue json = JsonCodec<T>::encode(value, style);
    if (json.isArray())
        return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
}

/// Reads a field's value from an object under the field's name or aliases.
template <typename C, typename M>
QJsonValue jsonFieldValue(const JsonKeyedObject &object, const JsonField<C, M> &field)
{
    QJsonValue json = object.value(field.name);
    if ((json.isUndefined() || json.isNull()) && field.alias1)
        json = object.value(field.alias1);
    if ((json.isUndefined() || json.isNull()) && field.alias2)
        json = object.value(field.alias2);
    return json;
}

/// Decodes one field into `record` following the field's rule.
template <typename C, typename M>
void decodeJsonField(const JsonKeyedObject &object, C &record, const JsonField<C, M> &field)
{
    const QJsonValue json = jsonFieldValue(object, field);
    if (json.isUndefined() || json.isNull()) {
        if constexpr (IsStdOptional<M>::value) {
            record.*(field.member) = std::nullopt;
            return;
        } else {
            if (field.rule == JsonFieldRule::Lenient)
                return;
            throw JsonDecodeError(QStringLiteral("missing"), snakeCaseKey(QString::fromLatin1(field.name)));
        }
    }
    try {
        record.*(field.member) = JsonCodec<M>::decode(json);
    } catch (const JsonDecodeError &error) {
        if (field.rule == JsonFieldRule::Lenient)
            return;
        throw error.inside(snakeCaseKey(QString::fromLatin1(field.name)));
    }
}

/// Encodes one field of `record` into `object`; an absent optional is left out.
template <typename C, typename M>
void encodeJsonField(QJsonObject &object, const C &record, const JsonField<C, M> &field, JsonKeyStyle style)
{
    const M &member = record.*(field.member);
    if constexpr (IsStdOptional<M>::value) {
        if (!member)
            return;
    }
    object.insert(jsonKey(field.name, style), JsonCodec<M>::encode(member, style));
}

// ---- records with a field table ----

// Unrolling a field table into code is the slow part of compiling the codec, and even parsing
// and evaluating the tables costs seconds in a file that includes several records headers. So a
// table lives in the record's .cpp, which compiles the codec once:
//
//     QVN_JSON_RECORD(InviteDTO);                 // header, after the record
//     template <> struct JsonRecord<InviteDTO> {...};  // the record's .cpp: the table,
//     template struct JsonRecordCodec<InviteDTO>;      // ... and the codec compiled from it
//
// QVN_JSON_RECORD marks the record codable (jsonRecordDeclared) and declares its codec compiled
// elsewhere (`extern template`), so readers, and records holding it as a member, call the codec
// compiled in the record's .cpp. Every declared record needs its explicit instantiation in a
// .cpp of its library. A table defined in a .cpp or a test for a record no header declares
// works as before: its codec is compiled where it is used.
//
// The members are defined outside the class so that they are not inline: an inline member would
// still be compiled for inlining in every reader once the optimiser runs. They belong to a class
// template of their own, which `JsonCodec` of a record derives from, because clang before 16
// cannot match members defined outside a constrained partial specialisation.
template <typename T> struct JsonRecordCodec
{
    static QJsonValue encode(const T &value, JsonKeyStyle style);
    static T decode(const QJsonValue &json);
};

template <typename T> QJsonValue JsonRecordCodec<T>::encode(const T &value, JsonKeyStyle style)
{
    QJsonObject object;
    std::apply([&](const auto &...field) { (encodeJsonField(object, value, field, style), ...); },
        JsonRecord<T>::fields);
    return object;
}

template <typename T> T JsonRecordCodec<T>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        throw JsonDecodeError(QStringLiteral("expected an object"));
    const JsonKeyedObject object(json.toObject());
    T value {};
    std::apply(
        [&](const auto &...field) { (decodeJsonField(object, value, field), ...); }, JsonRecord<T>::fields);
    if constexpr (requires { JsonRecord<T>::afterDecode(value, object); })
        JsonRecord<T>::afterDecode(value, object);
    return value;
}

template <JsonRecordType T> struct JsonCodec<T> : JsonRecordCodec<T>
{
};

/// Declares, in namespace qvn after the record's definition, that the record is codable by a field
/// table compiled in its .cpp (which defines `JsonRecord<T>` and instantiates `JsonRecordCodec<T>`).
#define QVN_JSON_RECORD(...)                                                                                 \
    template <> inline constexpr bool jsonRecordDeclared<__VA_ARGS__> = true;                                \
    extern template struct JsonRecordCodec<__VA_ARGS__>

// ---- enumerations with a text table ----

template <JsonEnumType T> struct JsonCodec<T>
{
    static QJsonValue encode(const T &value, JsonKeyStyle)
    {
        for (const auto &[v, text] : JsonEnum<T>::values) {
            if (v == value)
                return QString::fromLatin1(text);
        }
        return QJsonValue();
    }
    static T decode(const QJsonValue &json)
    {
        const QString text = json.toString();
        for (const auto &[v, t] : JsonEnum<T>::values) {
            if (json.isString() && text == QLatin1String(t))
                return v;
        }
        throw JsonDecodeError(QStringLiteral("unknown value"));
    }
};

/// Text of an enumeration value from its table.
template <JsonEnumType T> [[nodiscard]] QString jsonEnumText(T value)
{
    return JsonCodec<T>::encode(value, JsonKeyStyle::SnakeCase).toString();
}

// ---- scalars ----

template <> struct JsonCodec<QString>
{
    static QJsonValue encode(const QString &value, JsonKeyStyle) { return value; }
    static QString decode(const QJsonValue &json);
};

template <> struct JsonCodec<bool>
{
    static QJsonValue encode(bool value, JsonKeyStyle) { return value; }
    static bool decode(const QJsonValue &json);
};

template <> struct JsonCodec<double>
{
    static QJsonValue encode(double value, JsonKeyStyle) { return value; }
    static double decode(const QJsonValue &json);
};

template <> struct JsonCodec<int>
{
    static QJsonValue encode(int value, JsonKeyStyle) { return value; }
    static int decode(const QJsonValue &json);
};

template <> struct JsonCodec<qint64>
{
    static QJsonValue encode(qint64 value, JsonKeyStyle) { return value; }
    static qint64 decode(const QJsonValue &json);
};

/// Any JSON value, kept as it is (for parts another module reads, such as an avatar spec).
template <> struct JsonCodec<QJsonValue>
{
    static QJsonValue encode(const QJsonValue &value, JsonKeyStyle) { return value; }
    static QJsonValue decode(const QJsonValue &json) { return json; }
};

template <> struct JsonCodec<QJsonObject>
{
    static QJsonValue encode(const QJsonObject &value, JsonKeyStyle) { return value; }
    static QJsonObject decode(const QJsonValue &json);
};

/// Dates: written as ISO 8601 UTC text; read from seconds or milliseconds since 1970 (a value
/// above 1e12 is milliseconds) or from the server's date texts (parseServerDate).
template <> struct JsonCodec<QDateTime>
{
    static QJsonValue encode(const QDateTime &value, JsonKeyStyle);
    static QDateTime decode(const QJsonValue &json);
};

// ---- containers ----

template <typename T> struct JsonCodec<std::optional<T>>
{
    static QJsonValue encode(const std::optional<T> &value, JsonKeyStyle style)
    {
        return value ? JsonCodec<T>::encode(*value, style) : QJsonValue(QJsonValue::Null);
    }
    static std::optional<T> decode(const QJsonValue &json)
    {
        if (json.isNull() || json.isUndefined())
            return std::nullopt;
        return JsonCodec<T>::decode(json);
    }
};

template <typename T> struct JsonCodec<QList<T>>
{
    static QJsonValue encode(const QList<T> &value, JsonKeyStyle style)
    {
        QJsonArray array;
        for (const T &item : value)
            array.append(JsonCodec<T>::encode(item, style));
        return array;
    }
    static QList<T> decode(const QJsonValue &json)
    {
        if (!json.isArray())
            throw JsonDecodeError(QStringLiteral("expected a list"));
        const QJsonArray array = json.toArray();
        QList<T> out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            try {
                out.append(JsonCodec<T>::decode(array.at(i)));
            } catch (const JsonDecodeError &error) {
                throw error.inside(QStringLiteral("[%1]").arg(i));
            }
        }
        return out;
    }
};

/// A map keyed by data (building codes and the like): keys are kept exactly as they are.
template <typename T> struct JsonCodec<QMap<QString, T>>
{
    static QJsonValue encode(const QMap<QString, T> &value, JsonKeyStyle style)
    {
        QJsonObject object;
        for (auto it = value.cbegin(); it != value.cend(); ++it)
            object.insert(it.key(), JsonCodec<T>::encode(it.value(), style));
        return object;
    }
    static QMap<QString, T> decode(const QJsonValue &json)
    {
        if (!json.isObject())
            throw JsonDecodeError(QStringLiteral("expected an object"));
        const QJsonObject object = json.toObject();
        QMap<QString, T> out;
        for (auto it = object.begin(); it != object.end(); ++it) {
            try {
                out.insert(it.key(), JsonCodec<T>::decode(it.value()));
            } catch (const JsonDecodeError &error) {
                throw error.inside(it.key());
            }
        }
        return out;
    }
};

} // namespace qvn
