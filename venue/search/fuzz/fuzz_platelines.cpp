// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as recognised lines (one per line; a leading digit picks the
// confidence, a second the centre) read as a plate. A room code always comes with a building.
#include "venue/search/platereading.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<qvn::PlateOCR::Line> lines;
    for (const QString &raw : text.split(u'\n')) {
        qvn::PlateOCR::Line line { raw, 0.9, 0.5 };
        if (raw.size() >= 2 && raw.at(0).isDigit() && raw.at(1).isDigit()) {
            line.confidence = raw.at(0).digitValue() / 9.0;
            line.centreX = raw.at(1).digitValue() / 9.0;
            line.text = raw.mid(2);
        }
        lines.append(line);
    }
    const QStringList codes { QStringLiteral("HG"), QStringLiteral("HGE"), QStringLiteral("NW") };
    for (const QString &hint : { QString(), QStringLiteral("fo") }) {
        const qvn::PlateOCR::Reading reading = qvn::PlateOCR::parse(lines, codes, hint);
        if (reading.room && (!reading.building || reading.building->isEmpty() || !reading.floor))
            std::abort();
        if (reading.room && !reading.room->startsWith(*reading.building + u' '))
            std::abort();
    }
    for (const QString &line : text.split(u'\n')) {
        (void)qvn::PlateOCR::floorFromSign(line);
        (void)qvn::PlateOCR::signKind(line);
        (void)qvn::firstUnicodeScalar(line);
    }
    return 0;
}
