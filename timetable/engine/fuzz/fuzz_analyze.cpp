// SPDX-License-Identifier: MIT
// Fuzz target: bytes as recognised lines (the line fixture JSON, else raw records) through the
// grid analysis and the review sheet's grouping. Checks: entries ordered by weekday and hour,
// ids unique, `linesRead` equal to the number of lines handed in.
#include "timetable/engine/screenshotcoursegroups.h"
#include "timetable/engine/timetableocr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace qvn::timetable;

namespace {

double numberOf(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

/// The fixture form {"lines": [{"text", "confidence", "box": [x, y, w, h]}]}.
std::optional<QList<TimetableOCR::Line>> fromJson(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    QList<TimetableOCR::Line> lines;
    for (const QJsonValue &value : document.object().value(QStringLiteral("lines")).toArray()) {
        const QJsonObject o = value.toObject();
        const QJsonArray box = o.value(QStringLiteral("box")).toArray();
        lines.append(
            { o.value(QStringLiteral("text")).toString(), numberOf(o.value(QStringLiteral("confidence"))),
                QRectF(numberOf(box.at(0)), numberOf(box.at(1)), numberOf(box.at(2)), numberOf(box.at(3))) });
    }
    return lines;
}

/// Raw records: five doubles (any bit pattern: NaN, infinities, huge) and a text up to a zero byte.
QList<TimetableOCR::Line> fromRaw(const uint8_t *data, size_t size)
{
    QList<TimetableOCR::Line> lines;
    size_t at = 0;
    while (at + 5 * sizeof(double) <= size) {
        double v[5];
        std::memcpy(v, data + at, sizeof v);
        at += sizeof v;
        size_t end = at;
        while (end < size && data[end] != 0)
            ++end;
        const QString text
            = QString::fromUtf8(reinterpret_cast<const char *>(data + at), qsizetype(end - at));
        at = end + 1;
        lines.append({ text, v[0], QRectF(v[1], v[2], v[3], v[4]) });
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QList<TimetableOCR::Line>> json = fromJson(bytes);
    const QList<TimetableOCR::Line> lines = json ? *json : fromRaw(data, size);
    const QStringList codes
        = TimetableOCR::customWords({ QStringLiteral("kx") }, { QStringLiteral("HG"), QStringLiteral("NW") });
    const TimetableOCR::Reading reading = TimetableOCR::analyze(lines, codes);
    if (reading.linesRead != lines.size())
        std::abort();
    QSet<QString> ids;
    for (qsizetype i = 0; i < reading.entries.size(); ++i) {
        const TimetableOCR::Entry &entry = reading.entries[i];
        if (ids.contains(entry.id()))
            std::abort();
        ids.insert(entry.id());
        if (i > 0) {
            const TimetableOCR::Entry &previous = reading.entries[i - 1];
            const auto key = [](const TimetableOCR::Entry &e) {
                return std::pair(e.weekday.value_or(99), e.hourRow.value_or(99));
            };
            if (key(entry) < key(previous))
                std::abort();
        }
    }
    const auto groups = courseGroups(reading);
    QSet<QString> keys;
    for (const auto &[key, group] : groups) {
        if (keys.contains(key))
            std::abort();
        keys.insert(key);
    }
    return 0;
}
