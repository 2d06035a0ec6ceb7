// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arframe.h"

#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVector2D>
#include <QVector3D>
#include <functional>
#include <optional>

namespace qvn {

/// A wall from the floor up to the scene's wall height, between two points (x, z) in metres.
struct SyntheticWall
{
    QPointF a;
    QPointF b;
};

/// A door plate: its text, its centre in the world and the horizontal direction (x, z) its face
/// looks to. Drawn as a light rectangle `width` × `height` metres with dark text.
struct SyntheticPlate
{
    QString text;
    QVector3D centre;
    QVector2D facing;
    float width = 0.42f;
    float height = 0.16f;
};

/// A closed door in a wall: the middle of its opening on the floor (x, z), the horizontal
/// direction (x, z) its face looks to, and its size in metres. The leaf lies in its wall's
/// plane, so depth and raycasts see the wall; only the picture draws it, with its frame.
struct SyntheticDoor
{
    QPointF at;
    QVector2D facing;
    float width = 0.9f;
    float height = 2.05f;
};

/// A light panel set into the ceiling: its middle (x, z), `width` across x and `length` along z,
/// in metres. Only the picture draws it.
struct SyntheticLight
{
    QPointF at;
    float width = 0.6f;
    float length = 1.2f;
};

/// Where the camera is at a moment: its position, heading (radians; 0 looks along −z, positive
/// turns towards −x) and pitch (radians; positive looks up). The phone is held upright.
struct SyntheticCameraPose
{
    QVector3D position;
    float yaw = 0;
    float pitch = 0;
};

/// A span of scene time [from, to) whose frames report this tracking instead of normal.
struct SyntheticTrackingSpan
{
    double from = 0;
    double to = 0;
    ArTrackingState state = ArTrackingState::Limited;
    ArTrackingReason reason = ArTrackingReason::Initializing;
};

struct SyntheticFailure
{
    double at = 0;
    QString description;
};

/// No frames in [from, to); the interruption is reported once, at its start.
struct SyntheticInterruption
{
    double from = 0;
    double to = 0;
};

/// A world for the synthetic session and a script for its camera. Times are seconds of scene
/// time, counted from the session's creation. A value; shared read-only across threads.
struct SyntheticArScene
{
    QList<SyntheticWall> walls;
    float floorY = 0;
    float wallHeight = 2.8f;
    QList<SyntheticPlate> plates;
    QList<SyntheticDoor> doors;
    QList<SyntheticLight> lights;
    /// Above 0: the ceiling is drawn in square tiles of this side (metres); else plain.
    float ceilingTile = 0;
    /// The captured picture's size when the configuration asks for no video format (a
    /// smaller one draws faster where nobody reads the picture closely).
    QSize imageSize { 1920, 1440 };
    std::function<SyntheticCameraPose(double t)> track;
    QList<SyntheticTrackingSpan> tracking;
    QList<SyntheticFailure> failures;
    QList<SyntheticInterruption> interruptions;
    bool sceneDepth = true;
    unsigned seed = 1;
    float depthNoise = 0.005f; // metres, uniform ±

    /// A straight corridor 2 m wide (walls at x = −0.9 and x = 1.1) walked along −z at 1.2 m/s.
    [[nodiscard]] static SyntheticArScene corridorWalk();
    /// The corridor ending in a wall with the plate "HG E 04", walked up to 1.4 m before it.
    [[nodiscard]] static SyntheticArScene plateWalk();
    /// The corridor walk with limited tracking, a loss, a failure and an interruption.
    [[nodiscard]] static SyntheticArScene dropoutWalk();
    /// A beacon placement: the camera (the floor 1.35 m below it) faces a door in the corridor's
    /// east wall for 4 s, walks 4 m on to the next door and faces it for 4 s, then turns to the
    /// corridor's end wall 2 m ahead. A plate "HG E 04" hangs beside the first door; two more
    /// doors face them across the corridor, and one is in the end wall, left of the middle. The
    /// ceiling is tiled, with a row of lights down the corridor's middle.
    [[nodiscard]] static SyntheticArScene huntPlacement();
    /// One of the above by name ("corridor", "plates", "dropouts", "hunt"); nothing for another name.
    [[nodiscard]] static std::optional<SyntheticArScene> named(const QString &name);
};

} // namespace qvn
