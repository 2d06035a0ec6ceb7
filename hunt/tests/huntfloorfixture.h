// SPDX-License-Identifier: MIT
#pragma once
// Places on the sample campus's HG ground floor, in metres from the campus frame's origin, and
// a feature source that answers at once: what the beacon placing tests stand on.

#include "core/types/navlonlat.h"
#include "positioning/localframe.h"
#include "venue/store/navfeature.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace qvn::testing {

inline const LocalFrame kHuntFrame = LocalFrame::campusDefault();
inline const QString kHuntLevel = QStringLiteral("QHV.HG.E");

/// The point `x` metres east and `y` metres north of the frame's origin.
inline NavLonLat huntAt(double x, double y)
{
    const auto [lon, lat] = kHuntFrame.toLonLat(x, y);
    return { lon, lat };
}

/// A floor's features, ready at once (the features loader's shape).
inline QCoro::Task<QList<NavFeature>> readyFeatures(QList<NavFeature> features)
{
    co_return features;
}

} // namespace qvn::testing
