// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace qvn {

/// A generic JSON value as the contribution server sends it, read leniently: every answer is
/// first decoded into a CJSON and records are then built with the five readers below, never
/// by decoding into fixed types. A plain value (copied, never shared); any thread.
///
/// Equality: same case and equal payloads; numbers compare as doubles (NaN never equals
/// itself), arrays element by element, objects as maps (member order is not kept).
class CJSON
{
public:
    enum class Kind { Bool, Number, String, Array, Object, Null };
    using Array = std::vector<CJSON>;
    using Object = std::map<QString, CJSON, std::less<>>;

    /// Deeper nesting than this fails the decode: the value is held in recursive structures.
    static constexpr int kMaxDepth = 256;

    CJSON() = default; ///< null
    static CJSON boolean(bool value) { return CJSON(Payload(std::in_place_index<1>, value)); }
    static CJSON number(double value) { return CJSON(Payload(std::in_place_index<2>, value)); }
    static CJSON string(QString value) { return CJSON(Payload(std::in_place_index<3>, std::move(value))); }
    static CJSON array(Array value) { return CJSON(Payload(std::in_place_index<4>, std::move(value))); }
    static CJSON object(Object value) { return CJSON(Payload(std::in_place_index<5>, std::move(value))); }

    /// One whole JSON text (RFC 8259, UTF-8; white space around it allowed). Nothing when it
    /// is not JSON, holds invalid UTF-8, a number beyond the double range, or nests deeper
    /// than kMaxDepth. Duplicate object keys: the last one wins.
    [[nodiscard]] static std::optional<CJSON> parse(const QByteArray &text);

    [[nodiscard]] Kind kind() const;
    [[nodiscard]] bool isNull() const { return m_value.index() == 0; }
    [[nodiscard]] const bool *asBool() const { return std::get_if<1>(&m_value); }
    [[nodiscard]] const double *asNumber() const { return std::get_if<2>(&m_value); }
    [[nodiscard]] const QString *asString() const { return std::get_if<3>(&m_value); }
    [[nodiscard]] const Array *asArray() const { return std::get_if<4>(&m_value); }
    [[nodiscard]] const Object *asObject() const { return std::get_if<5>(&m_value); }

    // ---- the readers ----

    /// An object's value under `key`; none when the key is missing or holds null, and for any
    /// other case (never looks inside arrays). The pointer lives as long as this value.
    [[nodiscard]] const CJSON *member(QLatin1StringView key) const;
    [[nodiscard]] const CJSON *member(const QString &key) const;
    [[nodiscard]] const CJSON *member(const char *key) const { return member(QLatin1StringView(key)); }
    /// The first of `keys` whose value is present and not null; none otherwise.
    [[nodiscard]] const CJSON *firstMember(std::initializer_list<const char *> keys) const;
    /// A string unchanged; a whole number within ±2^63 as its decimal integer text ("0" for
    /// -0.0); any other number (fractional, beyond that range, not finite) in the shortest
    /// form that reads back as the same double; none for bool, array, object and null.
    [[nodiscard]] std::optional<QString> stringValue() const;
    /// A number, or a string read by `parseNumber`, truncated toward zero; none when the text
    /// does not parse, when the truncated value is not finite or lies beyond the signed
    /// 64-bit range, and for the other cases.
    [[nodiscard]] std::optional<qint64> intValue() const;
    /// A number unchanged; a string read by `parseNumber`; none otherwise.
    [[nodiscard]] std::optional<double> doubleValue() const;

    /// The whole text as a decimal number in the C locale ("1e3" allowed, a leading "+"
    /// allowed): no white space before or after, nothing left over, finite only.
    [[nodiscard]] static std::optional<double> parseNumber(QStringView text);
    /// The shortest decimal text that reads back as `value` ("3.5", "1e+20", "nan").
    [[nodiscard]] static QString shortestText(double value);
    /// `value` truncated toward zero when that is finite and within the signed 64-bit range.
    [[nodiscard]] static std::optional<qint64> truncated(double value);

    friend bool operator==(const CJSON &a, const CJSON &b) { return a.m_value == b.m_value; }

private:
    using Payload = std::variant<std::monostate, bool, double, QString, Array, Object>;
    explicit CJSON(Payload value)
        : m_value(std::move(value))
    {
    }
    Payload m_value;
};

/// Convenience readers on an optional member: `textOf(json.member("x"))`; none for no member.
[[nodiscard]] inline std::optional<QString> textOf(const CJSON *value)
{
    return value ? value->stringValue() : std::nullopt;
}
[[nodiscard]] inline std::optional<double> numberOf(const CJSON *value)
{
    return value ? value->doubleValue() : std::nullopt;
}
[[nodiscard]] inline std::optional<qint64> wholeOf(const CJSON *value)
{
    return value ? value->intValue() : std::nullopt;
}

} // namespace qvn
