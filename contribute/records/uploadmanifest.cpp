// SPDX-License-Identifier: MIT
#include "contribute/records/uploadmanifest.h"

#include "contribute/records/cjson.h"

#include <cmath>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace qvn {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void writeString(Writer &writer, const char *key, const QString &text)
{
    // The length handed to the writer is that of the UTF-8 bytes, not of the QString: "é" is one
    // QChar but two bytes.
    const QByteArray bytes = text.toUtf8();
    writer.Key(key);
    writer.String(bytes.constData(), rapidjson::SizeType(bytes.size()));
}

void writeBase64(Writer &writer, const char *key, const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    writer.Key(key);
    writer.String(text.constData(), rapidjson::SizeType(text.size()));
}

// A std::set iterates in ascending order, so the array comes out sorted and without duplicates,
// whatever order the numbers were added in.
void writeNumbers(Writer &writer, const char *key, const std::set<qint64> &numbers)
{
    writer.Key(key);
    writer.StartArray();
    for (const qint64 n : numbers)
        writer.Int64(n);
    writer.EndArray();
}

/// A whole number within 0…kMaxChunks.
std::optional<qint64> count(const CJSON *value)
{
    const double *number = value ? value->asNumber() : nullptr;
    // The range is tested before the cast, since converting a double that does not fit qint64 is
    // undefined. 3.0 passes; 3.5, -1 and NaN fail (NaN differs even from itself).
    if (!number || std::trunc(*number) != *number || *number < 0 || *number > UploadManifest::kMaxChunks)
        return std::nullopt;
    return qint64(*number);
}

// One bad item rejects the whole array: [0, 2, 2] gives {0, 2}, but [0, 1.5] gives none. An empty
// array is valid and gives an empty set, which is not the same as none.
std::optional<std::set<qint64>> numbers(const CJSON *value)
{
    const CJSON::Array *items = value ? value->asArray() : nullptr;
    if (!items)
        return std::nullopt;
    std::set<qint64> result;
    for (const CJSON &item : *items) {
        const auto n = count(&item);
        if (!n)
            return std::nullopt;
        result.insert(*n);
    }
    return result;
}

/// Reads an optional key: absent (or null) is fine, present with the wrong type fails.
template <typename T, typename Read>
bool optionalKey(const CJSON &json, const char *key, std::optional<T> &out, Read read)
{
    const CJSON *value = json.member(key);
    if (!value)
        return true;
    // A failed read leaves `out` empty, just like an absent key; only the returned bool tells the
    // two apart, so the caller must check it.
    out = read(value);
    return out.has_value();
}

// Needs a non-null value. optionalKey() guarantees that by calling its reader only for a key that
// is present; the same holds for base64().
std::optional<QString> string(const CJSON *value)
{
    return value->asString() ? std::optional(*value->asString()) : std::nullopt;
}

std::optional<QByteArray> base64(const CJSON *value)
{
    if (!value->asString())
        return std::nullopt;
    // Without the abort flag Qt skips characters outside the alphabet and returns bytes that
    // differ from those stored. Characters beyond Latin-1 become '?' in toLatin1(), which is not
    // Base64 either, so they fail as well.
    auto decoded = QByteArray::fromBase64Encoding(
        value->asString()->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

} // namespace

// Counts delivered numbers first, then lost ones that were not delivered, so a number in both sets
// counts once. With 5 wanted, uploaded {0, 1, 7} and lost {1, 3}, the 7 is out of range and the 1
// is already counted: 0, 1 and 3 make 3 done, leaving 2 pending.
qint64 UploadManifest::doneChunks() const
{
    const qint64 wanted = wantedChunks();
    qint64 done = 0;
    for (const qint64 n : uploaded)
        done += n < wanted ? 1 : 0;
    for (const qint64 n : lostChunks)
        done += n < wanted && !uploaded.contains(n) ? 1 : 0;
    return done;
}

// Must stay in step with decode(): a key written here without a condition is required there, and
// one written under an `if` is read there through optionalKey().
QByteArray UploadManifest::encode() const
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writeString(writer, "id", id);
    if (missionId)
        writeString(writer, "missionId", *missionId);
    if (levelId)
        writeString(writer, "levelId", *levelId);
    // The file counts from kFileEpoch: a createdAt of 978307260 is written as 60, and decode()
    // adds the epoch back.
    writer.Key("createdAt");
    // A clock that is not finite would make the file unreadable; such a time is written as 0.
    writer.Double(std::isfinite(createdAt) ? createdAt - kFileEpoch : 0.0);
    writer.Key("chunkCount");
    writer.Int64(chunkCount);
    writeNumbers(writer, "uploaded", uploaded);
    if (meta)
        writeBase64(writer, "meta", *meta);
    writer.Key("createdOnServer");
    writer.Bool(createdOnServer);
    writer.Key("finished");
    writer.Bool(finished);
    if (finishBody)
        writeBase64(writer, "finishBody", *finishBody);
    writer.Key("finishedOnServer");
    writer.Bool(finishedOnServer);
    if (summary)
        writeBase64(writer, "summary", *summary);
    if (lastError)
        writeString(writer, "lastError", *lastError);
    // Tests for presence, not for a non-zero value, so an expected count of 0 is kept apart from
    // none.
    if (expectedChunks) {
        writer.Key("expectedChunks");
        writer.Int64(*expectedChunks);
    }
    if (!lostChunks.empty())
        writeNumbers(writer, "lostChunks", lostChunks);
    writer.EndObject();
    // The QByteArray copies the text, as the buffer dies with this call.
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

// Works in two passes: the required keys are all checked before one is dereferenced, then the
// optional keys are read straight into the manifest. A failure in either pass gives none, so a
// half-filled manifest does not get out.
std::optional<UploadManifest> UploadManifest::decode(const QByteArray &bytes)
{
    const std::optional<CJSON> json = CJSON::parse(bytes);
    if (!json || !json->asObject())
        return std::nullopt;
    UploadManifest manifest;
    const CJSON *id = json->member("id");
    const CJSON *createdAt = json->member("createdAt");
    const auto chunkCount = count(json->member("chunkCount"));
    auto uploaded = numbers(json->member("uploaded"));
    const CJSON *createdOnServer = json->member("createdOnServer");
    const CJSON *finished = json->member("finished");
    const CJSON *finishedOnServer = json->member("finishedOnServer");
    if (!id || !id->asString() || !createdAt || !createdAt->asNumber() || !chunkCount || !uploaded
        || !createdOnServer || !createdOnServer->asBool() || !finished || !finished->asBool()
        || !finishedOnServer || !finishedOnServer->asBool())
        return std::nullopt;
    manifest.id = *id->asString();
    manifest.createdAt = *createdAt->asNumber() + kFileEpoch;
    manifest.chunkCount = *chunkCount;
    manifest.uploaded = std::move(*uploaded);
    manifest.createdOnServer = *createdOnServer->asBool();
    manifest.finished = *finished->asBool();
    manifest.finishedOnServer = *finishedOnServer->asBool();
    // lostChunks is a plain set, while optionalKey() fills an optional, so it is read through this
    // local; an absent key becomes an empty set below.
    std::optional<std::set<qint64>> lost;
    // The chain stops at the first key that fails to read; what was already stored goes away with
    // the local manifest.
    const bool optionalsRead = optionalKey(*json, "missionId", manifest.missionId, string)
        && optionalKey(*json, "levelId", manifest.levelId, string)
        && optionalKey(*json, "meta", manifest.meta, base64)
        && optionalKey(*json, "finishBody", manifest.finishBody, base64)
        && optionalKey(*json, "summary", manifest.summary, base64)
        && optionalKey(*json, "lastError", manifest.lastError, string)
        && optionalKey(*json, "expectedChunks", manifest.expectedChunks, count)
        && optionalKey(*json, "lostChunks", lost, numbers);
    if (!optionalsRead)
        return std::nullopt;
    manifest.lostChunks = lost.value_or(std::set<qint64> {});
    return manifest;
}

} // namespace qvn
