// SPDX-License-Identifier: MIT
#include "contribute/records/cjsonbox.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace qvn {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Serialises a CJSON tree to compact UTF-8 JSON by recursing through arrays and objects into one
// shared writer, while encode() owns the buffer and turns a false result into none. Double()
// returns false for NaN and infinity, and each level then returns at once, so the half-written
// text left in the buffer is not handed out.
bool write(Writer &writer, const CJSON &value)
{
    switch (value.kind()) {
    case CJSON::Kind::Null:
        return writer.Null();
    case CJSON::Kind::Bool:
        return writer.Bool(*value.asBool());
    case CJSON::Kind::Number:
        return writer.Double(*value.asNumber());
    case CJSON::Kind::String: {
        const QByteArray text = value.asString()->toUtf8();
        // The explicit length keeps a text with an embedded NUL whole.
        return writer.String(text.constData(), rapidjson::SizeType(text.size()));
    }
    case CJSON::Kind::Array:
        writer.StartArray();
        for (const CJSON &item : *value.asArray()) {
            if (!write(writer, item))
                return false;
        }
        return writer.EndArray();
    case CJSON::Kind::Object:
        writer.StartObject();
        for (const auto &[key, item] : *value.asObject()) {
            const QByteArray name = key.toUtf8();
            writer.Key(name.constData(), rapidjson::SizeType(name.size()));
            if (!write(writer, item))
                return false;
        }
        return writer.EndObject();
    }
    return false;
}

} // namespace

std::optional<QByteArray> CJSONBox::encode() const
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    if (!write(writer, value))
        return std::nullopt;
    // Copies the bytes by length, since the buffer ends with this call.
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

} // namespace qvn
