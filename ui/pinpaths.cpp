// SPDX-License-Identifier: MIT
#include "ui/pinpaths.h"

#include "ui/pathdata.h"

#include <QString>
#include <algorithm>

namespace qvn {

const char *const PinPaths::kOutlineData
    = "M16,2 C9.9,2 5,6.8 5,12.8 C5,20.6 16,30 16,30 C16,30 27,20.6 27,12.8 C27,6.8 22.1,2 16,2Z";

// Block capitals Q, H, V inside their boxes (cap height 9.848..15.352, strokes 1.3 thick).
// The Q is one polygon: its outer edge, a zero-width bridge in from the left side and its
// counter traced the other way round, so the counter stays pin-coloured under the odd-even
// rule; its square lower right corner stands for the tail.
const char *const PinPaths::kLettersData
    = "M9.55,12.6 L9.55,10.748 10.45,9.848 12.262,9.848 13.162,10.748 13.162,15.352 "
      "10.45,15.352 9.55,14.452 9.55,12.6 10.85,12.6 10.85,14.052 11.862,14.052 11.862,11.148 "
      "10.85,11.148 10.85,12.6Z "
      "M13.85,9.848 L15.15,9.848 15.15,11.95 16.506,11.95 16.506,9.848 17.806,9.848 "
      "17.806,15.352 16.506,15.352 16.506,13.25 15.15,13.25 15.15,15.352 13.85,15.352Z "
      "M18.494,9.848 L19.85,9.848 20.472,13.4 21.094,9.848 22.45,9.848 21.2,15.352 "
      "19.744,15.352Z";

const char *const PinPaths::kLightData
    = "M2,2 L30,2 L30,6 C24,8 19,12 16.5,17.5 C14.6,21.6 12.5,25 9,28 L2,28Z";

namespace {

QPainterPath parsed(const char *data)
{
    QPainterPath path = parsePathData(QString::fromLatin1(data));
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

} // namespace

// Function-local statics: C++ guarantees one initialisation when first uses race.
const QPainterPath &PinPaths::outline()
{
    static const QPainterPath path = parsed(kOutlineData);
    return path;
}

const QPainterPath &PinPaths::letters()
{
    static const QPainterPath path = parsed(kLettersData);
    return path;
}

const QPainterPath &PinPaths::withLetters()
{
    static const QPainterPath path = parsed((QByteArray(kOutlineData) + ' ' + kLettersData).constData());
    return path;
}

const QPainterPath &PinPaths::light()
{
    static const QPainterPath path = parsed(kLightData);
    return path;
}

QTransform PinPaths::fit(const QRectF &rect, qreal shift)
{
    const qreal s = std::max<qreal>(0, std::min(rect.width(), rect.height())) / 32.0;
    const qreal tx = rect.center().x() - 16 * s + shift * s;
    const qreal ty = rect.center().y() - 16 * s + shift * s;
    return QTransform(s, 0, 0, s, tx, ty);
}

QPainterPath PinPaths::fitted(const QPainterPath &path, const QRectF &rect, qreal shift)
{
    QPainterPath out = fit(rect, shift).map(path);
    out.setFillRule(Qt::OddEvenFill);
    return out;
}

} // namespace qvn
