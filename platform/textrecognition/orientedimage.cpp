// SPDX-License-Identifier: MIT
#include "platform/textrecognition/orientedimage.h"

#include <QTransform>

namespace qvn {

QImage orientedImage(const QImage &image, int orientation)
{
    // The code says how the stored pixels must be turned to appear upright: 3 half a turn,
    // 6 a quarter turn clockwise, 8 counter-clockwise; 2, 4, 5, 7 mirror first.
    const auto turned = [](const QImage &source, qreal degrees) {
        return source.transformed(QTransform().rotate(degrees));
    };
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return turned(image, 180);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return turned(image.mirrored(true, false), 270);
    case 6:
        return turned(image, 90);
    case 7:
        return turned(image.mirrored(true, false), 90);
    case 8:
        return turned(image, 270);
    default:
        return image;
    }
}

} // namespace qvn
