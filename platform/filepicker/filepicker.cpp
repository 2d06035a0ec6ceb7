// SPDX-License-Identifier: MIT
#include "platform/filepicker/filepicker.h"

#include <QImageReader>

namespace qvn {

// Builds the name filter for a file chooser: a fixed one for calendars, otherwise one pattern for
// each format Qt can read at run time, so png and jpg would give "Images (*.png *.jpg)".
QStringList fileFilters(FileKind kind)
{
    if (kind == FileKind::calendar)
        return { QStringLiteral("Calendar files (*.ics)") };
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return { QStringLiteral("Images (%1)").arg(patterns.join(u' ')) };
}

} // namespace qvn
