// SPDX-License-Identifier: MIT
#include "contribute/records/cjson.h"

#include <charconv>
#include <cmath>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <string_view>
#include <unordered_map>

namespace qvn {

namespace {

// 2^63: the first double beyond the signed 64-bit range in either direction (−2^63 itself fits).
constexpr double kTwo63 = 9223372036854775808.0;

/// Member names met so far in one document (views into it): an answer repeats a few names
/// thousands of times, and a shared copy saves an allocation per member and per teardown.
using KeyCache = std::unordered_map<std::string_view, QString>;

const QString &keyOf(const rapidjson::Value &name, KeyCache &keys)
{
    const std::string_view text(name.GetString(), name.GetStringLength());
    auto found = keys.find(text);
    if (found == keys.end())
        found = keys.emplace(text, QString::fromUtf8(text.data(), qsizetype(text.size()))).first;
    return found->second;
}

std::optional<CJSON> fromRapid(const rapidjson::Value &value, int depth, KeyCache &keys)
{
    if (depth > CJSON::kMaxDepth)
        return std::nullopt;
    switch (value.GetType()) {
    case rapidjson::kNullType:
        return CJSON();
    case rapidjson::kFalseType:
        return CJSON::boolean(false);
    case rapidjson::kTrueType:
        return CJSON::boolean(true);
    case rapidjson::kNumberType: {
        // The parser turns a number just past the largest double (2e308) into infinity instead
        // of refusing it as it refuses 1e400; no JSON number is infinite.
        const double number = value.GetDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return CJSON::number(number);
    }
    case rapidjson::kStringType:
        return CJSON::string(QString::fromUtf8(value.GetString(), qsizetype(value.GetStringLength())));
    case rapidjson::kArrayType: {
        CJSON::Array items;
        items.reserve(value.Size());
        for (const auto &element : value.GetArray()) {
            auto item = fromRapid(element, depth + 1, keys);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return CJSON::array(std::move(items));
    }
    case rapidjson::kObjectType: {
        CJSON::Object members;
        for (const auto &member : value.GetObject()) {
            auto item = fromRapid(member.value, depth + 1, keys);
            if (!item)
                return std::nullopt;
            members.insert_or_assign(keyOf(member.name, keys), std::move(*item));
        }
        return CJSON::object(std::move(members));
    }
    }
    return std::nullopt;
}

} // namespace

std::optional<CJSON> CJSON::parse(const QByteArray &text)
{
    // Iterative parsing: hostile nesting cannot exhaust the stack inside the parser; the
    // conversion stops at kMaxDepth. Full precision: numbers read back exactly as written.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag
        | rapidjson::kParseValidateEncodingFlag;
    rapidjson::Document document;
    document.Parse<kFlags>(text.constData(), size_t(text.size()));
    if (document.HasParseError())
        return std::nullopt;
    KeyCache keys;
    return fromRapid(document, 0, keys);
}

CJSON::Kind CJSON::kind() const
{
    switch (m_value.index()) {
    case 1:
        return Kind::Bool;
    case 2:
        return Kind::Number;
    case 3:
        return Kind::String;
    case 4:
        return Kind::Array;
    case 5:
        return Kind::Object;
    default:
        return Kind::Null;
    }
}

namespace {

template <typename Key> const CJSON *lookUp(const CJSON::Object *members, const Key &key)
{
    if (!members)
        return nullptr;
    const auto found = members->find(key);
    if (found == members->end() || found->second.isNull())
        return nullptr;
    return &found->second;
}

} // namespace

const CJSON *CJSON::member(QLatin1StringView key) const
{
    return lookUp(asObject(), key);
}

const CJSON *CJSON::member(const QString &key) const
{
    return lookUp(asObject(), key);
}

const CJSON *CJSON::firstMember(std::initializer_list<const char *> keys) const
{
    for (const char *key : keys) {
        if (const CJSON *value = member(key))
            return value;
    }
    return nullptr;
}

std::optional<QString> CJSON::stringValue() const
{
    if (const QString *text = asString())
        return *text;
    const double *number = asNumber();
    if (!number)
        return std::nullopt;
    const double value = *number;
    if (std::round(value) == value && value >= -kTwo63 && value < kTwo63)
        return QString::number(qint64(value));
    return shortestText(value);
}

std::optional<qint64> CJSON::intValue() const
{
    const std::optional<double> value = doubleValue();
    return value ? truncated(*value) : std::nullopt;
}

std::optional<double> CJSON::doubleValue() const
{
    if (const double *number = asNumber())
        return *number;
    if (const QString *text = asString())
        return parseNumber(*text);
    return std::nullopt;
}

std::optional<double> CJSON::parseNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 512)
        return std::nullopt;
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return std::nullopt;
        ascii.append(char(c.unicode()));
    }
    const char *begin = ascii.constData();
    const char *end = begin + ascii.size();
    if (*begin == '+' || *begin == '-')
        ++begin;
    // Only decimal digits may start the number: from_chars would also read "inf" and "nan".
    if (begin == end || !(std::isdigit(uchar(*begin)) || *begin == '.'))
        return std::nullopt;
    if (ascii.front() == '-')
        --begin;
    double value = 0;
    const auto [next, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || next != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString CJSON::shortestText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
}

std::optional<qint64> CJSON::truncated(double value)
{
    const double whole = std::trunc(value);
    if (!(whole >= -kTwo63 && whole < kTwo63))
        return std::nullopt;
    return qint64(whole);
}

} // namespace qvn
