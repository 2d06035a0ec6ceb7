// SPDX-License-Identifier: MIT
#include "sharing/presence/presencefile.h"

#include <QStringBuilder>
#include <cmath>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

// The file is read and written with RapidJSON rather than QJsonDocument: a full 60-day log is
// about 6 MB, and the DOM of QJsonDocument costs several times the time budget of a save.
namespace qvn {

namespace {

using Json = rapidjson::Value;
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Turns the presence log into compact JSON and back, all or nothing, and derives the log's file
// name from the owner's id. Writing walks both lists through a streaming writer and leaves out
// absent optionals. Reading passes through stages whose order matters: size check, nesting scan,
// parse, then the entry readers, where a single failing entry discards the whole result. Retention
// is a separate step, so decoding returns entries however old they are. No state is kept between
// calls; the helpers work on their arguments alone.
void writeString(Writer &writer, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

void writeOptional(Writer &writer, const char *key, const std::optional<QString> &value)
{
    // A present but empty string is still written, as "", so a round trip keeps it distinct from
    // an absent one.
    if (!value)
        return;
    writer.Key(key);
    writeString(writer, *value);
}

// Whole seconds as an integer ("1767261600", not "1767261600.0"); others in the shortest form
// that reads back to the same double.
void writeTime(Writer &writer, double seconds)
{
    writer.Key("ts");
    // The bound keeps the cast within Int64 and below 2^53 (about 9.007e15), where doubles hold
    // every whole number exactly. 1767261660.5 differs from its floor and takes the other branch.
    if (seconds == std::floor(seconds) && std::abs(seconds) < 9e15)
        writer.Int64(std::int64_t(seconds));
    else
        writer.Double(seconds);
}

QString stringOf(const Json &value)
{
    // The explicit length keeps a text that contains U+0000 from being cut there.
    return QString::fromUtf8(value.GetString(), qsizetype(value.GetStringLength()));
}

std::optional<double> readTime(const Json &object)
{
    // FindMember needs an object, so callers check IsObject before they come here.
    const auto found = object.FindMember("ts");
    if (found == object.MemberEnd() || !found->value.IsNumber())
        return std::nullopt;
    const double seconds = found->value.GetDouble();
    return presenceTimeUsable(seconds) ? std::optional(seconds) : std::nullopt;
}

// An absent key gives nothing; a present key must hold a string.
bool readOptionalString(const Json &object, const char *key, std::optional<QString> &out)
{
    const auto found = object.FindMember(key);
    // True means the entry may be kept, not that a value was found; `out` stays as the caller
    // passed it.
    if (found == object.MemberEnd())
        return true;
    if (!found->value.IsString())
        return false;
    out = stringOf(found->value);
    return true;
}

std::optional<PresenceSample> readSample(const Json &value)
{
    if (!value.IsObject())
        return std::nullopt;
    const std::optional<double> ts = readTime(value);
    if (!ts)
        return std::nullopt;
    PresenceSample sample;
    sample.ts = *ts;
    // A JSON null is not a string, so "roomId":null rejects the sample while a missing "roomId"
    // does not.
    if (!readOptionalString(value, "building", sample.building)
        || !readOptionalString(value, "roomId", sample.roomId)
        || !readOptionalString(value, "levelId", sample.levelId))
        return std::nullopt;
    return sample;
}

std::optional<FriendSighting> readSighting(const Json &value)
{
    if (!value.IsObject())
        return std::nullopt;
    const auto userId = value.FindMember("userId");
    const std::optional<double> ts = readTime(value);
    if (userId == value.MemberEnd() || !userId->value.IsString() || !ts)
        return std::nullopt;
    FriendSighting sighting { stringOf(userId->value), *ts, std::nullopt };
    if (!readOptionalString(value, "building", sighting.building))
        return std::nullopt;
    return sighting;
}

// Nesting depth of arrays and objects, brackets inside strings aside: true when it never goes
// beyond `limit`. A linear scan, so a hostile file costs no more than its length.
bool nestingWithin(QByteArrayView data, int limit)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The outermost object already counts as depth 1, so with a limit of 32 the 33rd open
            // bracket ends the scan.
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            // Bracket kinds are not matched and the final depth is not checked; whether brackets
            // pair up is left to the parser.
            --depth;
        }
    }
    return true;
}

template <typename T> QList<T> withoutOlderThan(QList<T> items, double cutoff)
{
    // The comparison is strict, so an entry exactly at the cutoff stays.
    items.removeIf([cutoff](const T &item) { return item.ts < cutoff; });
    return items;
}

template <typename T, typename Read>
bool readList(const Json &root, const char *key, QList<T> &out, Read read)
{
    const auto found = root.FindMember(key);
    if (found == root.MemberEnd() || !found->value.IsArray())
        return false;
    out.reserve(qsizetype(found->value.Size()));
    for (const Json &element : found->value.GetArray()) {
        std::optional<T> item = read(element);
        // Entries read before the bad one are already in `out`, so after a false result it is
        // partly filled and decode drops it.
        if (!item)
            return false;
        out.append(std::move(*item));
    }
    return true;
}

} // namespace

QByteArray PresenceFile::encode(const Contents &contents)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    // The order of the calls below fixes the order of the keys. Changing it changes the bytes of
    // the file, though decode would still read them because it finds keys by name.
    writer.StartObject();
    writer.Key("samples");
    writer.StartArray();
    for (const PresenceSample &sample : contents.samples) {
        writer.StartObject();
        writeTime(writer, sample.ts);
        writeOptional(writer, "building", sample.building);
        writeOptional(writer, "roomId", sample.roomId);
        writeOptional(writer, "levelId", sample.levelId);
        writer.EndObject();
    }
    writer.EndArray();
    writer.Key("friends");
    writer.StartArray();
    for (const FriendSighting &sighting : contents.friends) {
        writer.StartObject();
        writer.Key("userId");
        writeString(writer, sighting.userId);
        writeTime(writer, sighting.ts);
        writeOptional(writer, "building", sighting.building);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    // Copies the text, since the buffer's memory ends with this function.
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

std::optional<PresenceFile::Contents> PresenceFile::decode(QByteArrayView data)
{
    // The size is compared first, so an oversized input is not even scanned, and the scan runs
    // before any DOM is built.
    if (data.size() > kMaxBytes || !nestingWithin(data, kMaxDepth))
        return std::nullopt;
    rapidjson::Document document;
    // Iterative: nesting costs heap, not stack. Validated: text that is not UTF-8 is not read
    // into names half-decoded.
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag
        | rapidjson::kParseValidateEncodingFlag>(data.data(), std::size_t(data.size()));
    if (document.HasParseError() || !document.IsObject())
        return std::nullopt;
    Contents contents;
    if (!readList(document, "samples", contents.samples, readSample)
        || !readList(document, "friends", contents.friends, readSighting))
        return std::nullopt;
    return contents;
}

PresenceFile::Contents PresenceFile::withinRetention(Contents contents, double nowSeconds)
{
    // For now = 1797321600 the cutoff is 1797321600 - 5184000 = 1792137600. Both lists share it.
    const double cutoff = nowSeconds - kRetentionSeconds;
    return { withoutOlderThan(std::move(contents.samples), cutoff),
        withoutOlderThan(std::move(contents.friends), cutoff) };
}

QString PresenceFile::fileComponent(const QString &ownerId)
{
    QString out;
    out.reserve(ownerId.size());
    // Going by UCS-4 makes a surrogate pair one character with one escape, not two halves.
    for (const char32_t scalar : ownerId.toUcs4()) {
        // The underscore is not kept because it delimits the escapes: "u_1_x" becomes
        // "u_5f_1_5f_x". Left as it is, an id that spells out an escape could take another id's
        // file name.
        const bool kept = QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar) || scalar == U'-';
        if (kept)
            out += QString::fromUcs4(&scalar, 1);
        else
            out += u'_' % QString::number(quint32(scalar), 16) % u'_';
    }
    return out;
}

QString PresenceFile::fileName(const QString &ownerId)
{
    return QStringLiteral("presence-") % fileComponent(ownerId) % QStringLiteral(".json");
}

} // namespace qvn
