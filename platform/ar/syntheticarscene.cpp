// SPDX-License-Identifier: MIT
#include "platform/ar/syntheticarscene.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

constexpr float kEyeHeight = 1.4f;
constexpr float kPitch = -0.12f; // a phone held upright looks slightly down

} // namespace

SyntheticArScene SyntheticArScene::corridorWalk()
{
    SyntheticArScene scene;
    scene.walls
        = { { { -0.9, 5 }, { -0.9, -60 } }, { { 1.1, 5 }, { 1.1, -60 } }, { { -0.9, 5 }, { 1.1, 5 } } };
    scene.track = [](double t) {
        return SyntheticCameraPose { { 0, kEyeHeight, float(-1.2 * t) }, 0, kPitch };
    };
    return scene;
}

SyntheticArScene SyntheticArScene::plateWalk()
{
    SyntheticArScene scene = corridorWalk();
    scene.walls.append({ { -0.9, -8 }, { 1.1, -8 } });
    scene.plates = { { QStringLiteral("HG E 04"), { 0.1f, 1.45f, -7.99f }, { 0, 1 } } };
    scene.track = [](double t) {
        const double walked = std::min(1.1 * t, 6.6);
        return SyntheticCameraPose { { 0.1f, kEyeHeight, float(-walked) }, 0, 0.02f };
    };
    return scene;
}

SyntheticArScene SyntheticArScene::dropoutWalk()
{
    SyntheticArScene scene = corridorWalk();
    scene.tracking = { { 0, 0.5, ArTrackingState::Limited, ArTrackingReason::Initializing },
        { 2, 3, ArTrackingState::Limited, ArTrackingReason::ExcessiveMotion },
        { 4, 4.5, ArTrackingState::NotAvailable, ArTrackingReason::None } };
    scene.failures = { { 6, QStringLiteral("The camera's sensor failed.") } };
    scene.interruptions = { { 7, 8 } };
    return scene;
}

std::optional<SyntheticArScene> SyntheticArScene::named(const QString &name)
{
    if (name == QLatin1String("corridor"))
        return corridorWalk();
    if (name == QLatin1String("plates"))
        return plateWalk();
    if (name == QLatin1String("dropouts"))
        return dropoutWalk();
    return std::nullopt;
}

} // namespace qvn
