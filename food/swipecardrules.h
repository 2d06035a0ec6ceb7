// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The swipe card's pure rules as QML calls them (`SwipeCardRules.response(…)`): the drag
/// response, the slam's frames and the stamps' angles. Answers plain maps; holds nothing.
class SwipeCardRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double slamRunSeconds READ slamRunSeconds CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] double slamRunSeconds() const;
    /// `swipeCardResponse`: brightness, saturation, glow, accentWash, blackWash, shadowOpacity,
    /// shadowRadius, shadowOffsetY, likeStamp, nopeStamp.
    Q_INVOKABLE QVariantMap response(double likeProgress, bool dark, int slam) const;
    /// `slamFrameAt`: scale, drop, alpha, specks, jolt.
    Q_INVOKABLE QVariantMap slamFrame(double t) const;
    /// `stampAngle`, degrees.
    Q_INVOKABLE double stampAngle(bool like, double slamTilt, bool reduceMotion) const;
};

} // namespace qvn
