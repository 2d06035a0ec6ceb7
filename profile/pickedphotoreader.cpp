// SPDX-License-Identifier: MIT
#include "profile/pickedphotoreader.h"

#include <QFile>
#include <QImageReader>
#include <QUrl>

namespace qvn {

QImage PickedPhotoReader::read(const QString &source)
{
    const QString path = source.startsWith(QLatin1String("file:")) ? QUrl(source).toLocalFile() : source;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return read(file, file.size());
}

QImage PickedPhotoReader::read(QIODevice &device, qint64 size)
{
    if (size > kMaxFileBytes)
        return {};
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()
        || qint64(declared.width()) * declared.height() > kMaxPixels)
        return {};
    const int shortSide = qMin(declared.width(), declared.height());
    if (shortSide > kMaxShortSide) {
        // The scale applies before the orientation turn; a quarter turn swaps the sides, which
        // leaves the shorter one as long as it was.
        const double factor = double(kMaxShortSide) / shortSide;
        reader.setScaledSize(
            QSize(qMax(1, qRound(declared.width() * factor)), qMax(1, qRound(declared.height() * factor))));
    }
    // The decoder's own cap, for formats whose header understates what decoding allocates.
    reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)) + 1);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    return image;
}

} // namespace qvn
