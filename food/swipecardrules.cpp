// SPDX-License-Identifier: MIT
#include "food/swipecardrules.h"

#include "food/slamframe.h"
#include "food/slamstep.h"
#include "food/swipecardresponse.h"

namespace qvn {

// Lets QML call the card's free functions, copying the struct results into maps keyed by field
// name. Nothing is cached: each call works from its arguments alone. The keys are plain strings,
// so renaming one also means changing the QML that reads it.
double SwipeCardRules::slamRunSeconds() const
{
    return kSlamRunSeconds;
}

QVariantMap SwipeCardRules::response(double likeProgress, bool dark, int slam) const
{
    const SwipeCardResponse r = swipeCardResponse(likeProgress, dark, slam);
    return { { QStringLiteral("brightness"), r.brightness }, { QStringLiteral("saturation"), r.saturation },
        { QStringLiteral("glow"), r.glow }, { QStringLiteral("accentWash"), r.accentWash },
        { QStringLiteral("blackWash"), r.blackWash }, { QStringLiteral("shadowOpacity"), r.shadowOpacity },
        { QStringLiteral("shadowRadius"), r.shadowRadius },
        { QStringLiteral("shadowOffsetY"), r.shadowOffsetY }, { QStringLiteral("likeStamp"), r.likeStamp },
        { QStringLiteral("nopeStamp"), r.nopeStamp } };
}

QVariantMap SwipeCardRules::slamFrame(double t) const
{
    // Outside the run, as at t = -1 or 0.53, the map holds the rest values, with specks at 1.
    const SlamFrame f = slamFrameAt(t);
    return { { QStringLiteral("scale"), f.scale }, { QStringLiteral("drop"), f.drop },
        { QStringLiteral("alpha"), f.alpha }, { QStringLiteral("specks"), f.specks },
        { QStringLiteral("jolt"), f.jolt } };
}

double SwipeCardRules::stampAngle(bool like, double slamTilt, bool reduceMotion) const
{
    // The qualifier selects the free function; the bare name would find this member and recurse.
    return qvn::stampAngle(like, slamTilt, reduceMotion);
}

} // namespace qvn

#include "moc_swipecardrules.cpp"
