// SPDX-License-Identifier: MIT
#include "platform/ar/syntheticarscene.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Builds the ready-made worlds that the synthetic session plays. The corridor is the base: the
// other scenes copy it, then add walls, plates, doors or events and, where needed, replace the
// camera script. A script is a plain function of scene time that keeps no state, so the same time
// gives the same pose. Lookup by name builds a fresh scene on each call.
constexpr float kEyeHeight = 1.4f;
constexpr float kPitch = -0.12f; // a phone held upright looks slightly down

} // namespace

SyntheticArScene SyntheticArScene::corridorWalk()
{
    SyntheticArScene scene;
    // Two side walls and one behind the start at z = 5. The end at z = −60 stays open; the walk
    // gets there after 50 s.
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
    // The plate sits 1 cm in front of the end wall, near enough to be drawn together with that
    // wall.
    scene.plates = { { QStringLiteral("HG E 04"), { 0.1f, 1.45f, -7.99f }, { 0, 1 } } };
    scene.track = [](double t) {
        // The walk stops after 6 s at z = −6.6, and the pose then stays constant.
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

SyntheticArScene SyntheticArScene::huntPlacement()
{
    SyntheticArScene scene = corridorWalk();
    scene.walls.append({ { -0.9, -8 }, { 1.1, -8 } });
    // A door plate beside the first door, in the form door signs print.
    scene.plates = { { QStringLiteral("HG E 04"), { 1.09f, 1.5f, -1.3f }, { -1, 0 } } };
    // Each door's point must lie on a wall, since a door is only painted along with the wall it
    // lies on. The first two are at the z values where the camera stops, −2 and −6.
    scene.doors = { { { 1.1, -2 }, { -1, 0 } }, { { 1.1, -6 }, { -1, 0 } }, { { -0.9, -3.2 }, { 1, 0 } },
        { { -0.9, -7 }, { 1, 0 } }, { { -0.35, -8 }, { 0, 1 } } };
    scene.ceilingTile = 0.6f;
    // Gives panels at z = 3.8, 1.4, −1, −3.4 and −5.8; the next, −8.2, would lie beyond the end
    // wall.
    for (double z = 3.8; z > -8; z -= 2.4)
        scene.lights.append({ { 0.1, z } });
    constexpr float kCamera = 1.35f; // the floor lies 1.35 m below the camera
    constexpr float kFacingDoor = -float(M_PI) / 2; // towards +x, the doors' wall
    scene.track = [](double t) {
        if (t < 4)
            return SyntheticCameraPose { { 0.5f, kCamera, -2 }, kFacingDoor, 0 };
        // Starts at z = −2 and reaches −6 at t = 8, so the position has no jump between phases;
        // only the heading switches at once.
        if (t < 8)
            return SyntheticCameraPose { { 0.5f, kCamera, float(-2 - (t - 4)) }, 0, 0 };
        if (t < 12)
            return SyntheticCameraPose { { 0.5f, kCamera, -6 }, kFacingDoor, 0 };
        return SyntheticCameraPose { { 0.5f, kCamera, -6 }, 0, 0 };
    };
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
    if (name == QLatin1String("hunt"))
        return huntPlacement();
    return std::nullopt;
}

} // namespace qvn
