// SPDX-License-Identifier: MIT
#include "platform/ar/syntheticcamera.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <QVector2D>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace qvn {

namespace {

/// Noise in [-amplitude, amplitude), drawn exactly as std::uniform_real_distribution<float>
/// draws it from a minstd_rand (so the depth maps stay what they were), without the two
/// long-double logarithms its generate_canonical takes on every draw: a tenth of a depth map's
/// time.
float jitter(std::minstd_rand &noise, float amplitude)
{
    constexpr float kRange = float(std::minstd_rand::max() - std::minstd_rand::min() + 1.0L);
    float unit = float(noise() - std::minstd_rand::min()) / kRange;
    if (unit >= 1.0f)
        unit = std::nextafter(1.0f, 0.0f);
    return unit * (amplitude - -amplitude) + -amplitude;
}

struct Basis
{
    QVector3D c0, c1, c2, origin;
};

Basis basisOf(const std::array<float, 16> &m)
{
    return { { m[0], m[1], m[2] }, { m[4], m[5], m[6] }, { m[8], m[9], m[10] }, { m[12], m[13], m[14] } };
}

QVector3D wallNormal(const SyntheticWall &wall)
{
    return QVector3D(float(-(wall.b.y() - wall.a.y())), 0, float(wall.b.x() - wall.a.x())).normalized();
}

// One wall seen from one ray origin: the terms of the hit test that do not depend on the ray's
// direction. A depth map casts tens of thousands of rays from one origin, so they are worked out
// once per wall and frame, by the same float arithmetic, which gives the very same depths.
struct WallFromOrigin
{
    float ex = 0, ez = 0; // the wall's extent, b − a (x, z)
    float ax = 0, az = 0; // from the origin to the wall's start a (x, z)
    float tNumerator = 0;
};

WallFromOrigin wallFromOrigin(const SyntheticWall &wall, const QVector3D &o)
{
    WallFromOrigin w;
    w.ex = float(wall.b.x() - wall.a.x());
    w.ez = float(wall.b.y() - wall.a.y());
    w.ax = float(wall.a.x()) - o.x();
    w.az = float(wall.a.y()) - o.z();
    w.tNumerator = w.ax * w.ez - w.az * w.ex;
    return w;
}

// The ray origin + t·dir against one wall: t, in metres of viewing depth when dir's forward part
// is 1, or infinity when the ray misses. A plain float, by value: a depth map asks this for every
// pixel and wall, and an optional or references made each call cost more than its arithmetic.
float hitWall(const WallFromOrigin &w, QVector3D o, QVector3D dir, float floorY, float top)
{
    constexpr float kMiss = std::numeric_limits<float>::infinity();
    const float denom = dir.x() * w.ez - dir.z() * w.ex;
    if (std::abs(denom) < 1e-9f)
        return kMiss;
    const float t = w.tNumerator / denom;
    if (t <= 0)
        return kMiss;
    const float s = (w.ax * dir.z() - w.az * dir.x()) / denom;
    if (s < 0 || s > 1)
        return kMiss;
    const float y = o.y() + t * dir.y();
    if (y < floorY || y > top)
        return kMiss;
    return t;
}

// Camera space of a world point: x along the image columns, y against the rows, z behind.
QVector3D toCamera(const Basis &b, const QVector3D &p)
{
    const QVector3D v = p - b.origin;
    return { QVector3D::dotProduct(v, b.c0), QVector3D::dotProduct(v, b.c1), QVector3D::dotProduct(v, b.c2) };
}

QPointF project(const ArIntrinsics &k, const QVector3D &c)
{
    return { k.cx + k.fx * c.x() / -c.z(), k.cy - k.fy * c.y() / -c.z() };
}

// The polygon cut to what lies in front of the camera, projected; empty when all is behind.
QPolygonF projectClipped(const Basis &b, const ArIntrinsics &k, const QList<QVector3D> &world)
{
    constexpr float kNear = -0.05f;
    QList<QVector3D> cam;
    for (const QVector3D &p : world)
        cam.append(toCamera(b, p));
    QPolygonF out;
    for (qsizetype i = 0; i < cam.size(); ++i) {
        const QVector3D &p = cam[i];
        const QVector3D &q = cam[(i + 1) % cam.size()];
        const bool pIn = p.z() < kNear;
        const bool qIn = q.z() < kNear;
        if (pIn)
            out.append(project(k, p));
        if (pIn != qIn) {
            const float t = (kNear - p.z()) / (q.z() - p.z());
            out.append(project(k, p + (q - p) * t));
        }
    }
    return out;
}

// The corners of an upright rectangle in the plane of a wall: centred on (x, z) along the
// horizontal `along` (normalised), `halfWidth` to each side, from height y0 to y1.
QList<QVector3D> uprightQuad(QVector3D centre, QVector3D along, float halfWidth, float y0, float y1)
{
    const QVector3D a = centre - along * halfWidth;
    const QVector3D c = centre + along * halfWidth;
    return { { a.x(), y0, a.z() }, { c.x(), y0, c.z() }, { c.x(), y1, c.z() }, { a.x(), y1, a.z() } };
}

// How far outside the picture drawn polygons are cut, in picture sizes.
constexpr double kClipMargin = 128;

// The polygon cut to one side of an axis-parallel line: keeps the points whose coordinate
// `axis` (0 x, 1 y) is at least `at` (`below` false) or at most `at` (`below` true).
QPolygonF clipToSide(const QPolygonF &in, int axis, double at, bool below)
{
    const auto coord = [axis](const QPointF &q) { return axis == 0 ? q.x() : q.y(); };
    const auto inside = [&](const QPointF &q) { return below ? coord(q) <= at : coord(q) >= at; };
    QPolygonF out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QPointF &p = in[i];
        const QPointF &q = in[(i + 1) % in.size()];
        if (inside(p))
            out.append(p);
        if (inside(p) != inside(q))
            out.append(p + (q - p) * ((at - coord(p)) / (coord(q) - coord(p))));
    }
    return out;
}

// The polygon cut to `bounds`. A quad close to the camera projects to points millions of
// pixels away, and the rasteriser walks every scan line of such an edge whether it shows or
// not: cut, it draws the same pixels in a fraction of the time.
QPolygonF clipToRect(QPolygonF shape, const QRectF &bounds)
{
    shape = clipToSide(shape, 0, bounds.left(), false);
    shape = clipToSide(shape, 0, bounds.right(), true);
    shape = clipToSide(shape, 1, bounds.top(), false);
    return clipToSide(shape, 1, bounds.bottom(), true);
}

void fillQuad(
    QPainter &p, const Basis &b, const ArIntrinsics &k, const QList<QVector3D> &corners, const QColor &fill)
{
    // The cut edges and their outline lie far outside the picture: so far that the edges kept
    // run through the picture's pixels as before, to the rasteriser's last bit (nearer cuts
    // shift the odd edge pixel by a shade), and still cheap to walk.
    const QRectF picture(0, 0, p.device()->width(), p.device()->height());
    const double margin = kClipMargin * std::max(picture.width(), picture.height());
    const QPolygonF shape
        = clipToRect(projectClipped(b, k, corners), picture.adjusted(-margin, -margin, margin, margin));
    if (shape.size() < 3)
        return;
    p.setBrush(fill);
    p.drawPolygon(shape);
}

// A segment cut to what lies in front of the camera, projected; none when all is behind.
std::optional<QLineF> projectSegment(const Basis &b, const ArIntrinsics &k, QVector3D from, QVector3D to)
{
    constexpr float kNear = -0.05f;
    QVector3D p = toCamera(b, from);
    QVector3D q = toCamera(b, to);
    if (p.z() >= kNear && q.z() >= kNear)
        return std::nullopt;
    if (p.z() >= kNear)
        p = q + (p - q) * ((kNear - q.z()) / (p.z() - q.z()));
    else if (q.z() >= kNear)
        q = p + (q - p) * ((kNear - p.z()) / (q.z() - p.z()));
    return QLineF(project(k, p), project(k, q));
}

// Whether a point lies in the plane of a wall, within its length (a few centimetres' slack).
bool onWall(const SyntheticWall &w, const QVector3D &point)
{
    constexpr float kSlack = 0.03f;
    const QVector2D a(float(w.a.x()), float(w.a.y()));
    const QVector2D e = QVector2D(float(w.b.x()), float(w.b.y())) - a;
    const float length = e.length();
    if (length < 1e-6f)
        return false;
    const QVector2D v = QVector2D(point.x(), point.z()) - a;
    const float s = QVector2D::dotProduct(v, e) / length;
    const float off = std::abs(v.x() * e.y() - v.y() * e.x()) / length;
    return off < kSlack && s > -kSlack && s < length + kSlack;
}

// The floor, with the seams of 0.6 m tiles near the camera for depth.
void drawFloor(QPainter &p, const SyntheticArScene &scene, const Basis &b, const ArIntrinsics &k, float px)
{
    const QVector3D at = b.origin;
    const float r = 80;
    p.setPen(Qt::NoPen);
    fillQuad(p, b, k,
        { { at.x() - r, scene.floorY, at.z() - r }, { at.x() + r, scene.floorY, at.z() - r },
            { at.x() + r, scene.floorY, at.z() + r }, { at.x() - r, scene.floorY, at.z() + r } },
        QColor(0x8e, 0x84, 0x76));
    constexpr float kTile = 0.6f;
    constexpr float kReach = 15.0f;
    p.setPen(QPen(QColor(0x7a, 0x71, 0x64), 1.5 * px));
    const float x0 = std::floor((at.x() - kReach) / kTile) * kTile;
    const float z0 = std::floor((at.z() - kReach) / kTile) * kTile;
    for (float u = 0; u <= 2 * kReach; u += kTile) {
        for (const auto &[from, to] : { std::pair { QVector3D(x0 + u, scene.floorY, z0),
                                            QVector3D(x0 + u, scene.floorY, z0 + 2 * kReach) },
                 std::pair { QVector3D(x0, scene.floorY, z0 + u),
                     QVector3D(x0 + 2 * kReach, scene.floorY, z0 + u) } }) {
            if (const std::optional<QLineF> seam = projectSegment(b, k, from, to))
                p.drawLine(*seam);
        }
    }
}

// The ceiling's tile seams near the camera and its light panels, each in a metal frame. Drawn
// before the walls, which cover what lies beyond them.
void drawCeiling(QPainter &p, const SyntheticArScene &scene, const Basis &b, const ArIntrinsics &k, float px)
{
    const float top = scene.floorY + scene.wallHeight;
    const QVector3D at = b.origin;
    if (scene.ceilingTile > 0) {
        constexpr float kReach = 15.0f;
        const float tile = scene.ceilingTile;
        p.setPen(QPen(QColor(0xbd, 0xbc, 0xb5), 1.5 * px));
        const float x0 = std::floor((at.x() - kReach) / tile) * tile;
        const float z0 = std::floor((at.z() - kReach) / tile) * tile;
        for (float u = 0; u <= 2 * kReach; u += tile) {
            for (const auto &[from, to] :
                { std::pair { QVector3D(x0 + u, top, z0), QVector3D(x0 + u, top, z0 + 2 * kReach) },
                    std::pair { QVector3D(x0, top, z0 + u), QVector3D(x0 + 2 * kReach, top, z0 + u) } }) {
                if (const std::optional<QLineF> seam = projectSegment(b, k, from, to))
                    p.drawLine(*seam);
            }
        }
    }
    const auto panel = [top](const SyntheticLight &light, float grow) {
        const float x = float(light.at.x()), z = float(light.at.y());
        const float w = light.width / 2 + grow, l = light.length / 2 + grow;
        return QList<QVector3D> { { x - w, top, z - l }, { x + w, top, z - l }, { x + w, top, z + l },
            { x - w, top, z + l } };
    };
    p.setPen(Qt::NoPen);
    for (const SyntheticLight &light : scene.lights) {
        fillQuad(p, b, k, panel(light, 0.03f), QColor(0x9c, 0x9d, 0x9f));
        fillQuad(p, b, k, panel(light, 0), QColor(0xfd, 0xfc, 0xf6));
    }
}

// A wall, shaded by the way it faces the corridor's light, with its skirting board.
void drawWall(QPainter &p, const SyntheticArScene &scene, const Basis &b, const ArIntrinsics &k,
    const SyntheticWall &w, float px)
{
    const float ax = float(w.a.x()), az = float(w.a.y()), bx = float(w.b.x()), bz = float(w.b.y());
    const float top = scene.floorY + scene.wallHeight;
    const QVector3D light = QVector3D(0.45f, 0, 0.9f).normalized();
    const float lit = 0.84f + 0.16f * std::abs(QVector3D::dotProduct(wallNormal(w), light));
    const auto shade
        = [lit](int r, int g, int bl) { return QColor(int(r * lit), int(g * lit), int(bl * lit)); };
    p.setPen(QPen(QColor(0x74, 0x72, 0x6c), 1.5 * px));
    fillQuad(p, b, k,
        { { ax, scene.floorY, az }, { bx, scene.floorY, bz }, { bx, top, bz }, { ax, top, az } },
        shade(0xf2, 0xef, 0xe8));
    p.setPen(Qt::NoPen);
    constexpr float kSkirting = 0.1f;
    fillQuad(p, b, k,
        { { ax, scene.floorY, az }, { bx, scene.floorY, bz }, { bx, scene.floorY + kSkirting, bz },
            { ax, scene.floorY + kSkirting, az } },
        shade(0x5e, 0x5a, 0x54));
}

// A door seen from its face: the frame, the leaf with a panel line, and the handle.
void drawDoor(QPainter &p, const SyntheticArScene &scene, const Basis &b, const ArIntrinsics &k,
    const SyntheticDoor &door, float px)
{
    const QVector3D centre(float(door.at.x()), scene.floorY, float(door.at.y()));
    const QVector3D normal(door.facing.x(), 0, door.facing.y());
    if (QVector3D::dotProduct(b.origin - centre, normal) <= 0)
        return; // seen from behind the wall
    const QVector3D along = QVector3D(-normal.z(), 0, normal.x()).normalized();
    const float w = door.width / 2;
    const float y0 = scene.floorY;
    p.setPen(Qt::NoPen);
    fillQuad(p, b, k, uprightQuad(centre, along, w + 0.06f, y0, y0 + door.height + 0.06f),
        QColor(0x4a, 0x4e, 0x52));
    p.setPen(QPen(QColor(0x6e, 0x55, 0x3c), 1.5 * px));
    fillQuad(p, b, k, uprightQuad(centre, along, w, y0, y0 + door.height), QColor(0xa8, 0x82, 0x5c));
    p.setPen(Qt::NoPen);
    fillQuad(p, b, k, uprightQuad(centre, along, w, y0, y0 + 0.25f), QColor(0x8c, 0x8f, 0x92)); // kick plate
    fillQuad(p, b, k, uprightQuad(centre, along, w - 0.12f, y0 + 1.15f, y0 + 1.9f), QColor(0xb4, 0x8f, 0x69));
    const QVector3D handle = centre + along * (w - 0.1f);
    fillQuad(p, b, k, uprightQuad(handle - along * 0.06f, along, 0.07f, y0 + 1.0f, y0 + 1.04f),
        QColor(0xd6, 0xd8, 0xda));
}

// A plate seen from its face: white with its text in black.
void drawPlate(QPainter &p, const Basis &b, const ArIntrinsics &k, const SyntheticPlate &plate)
{
    const QVector3D normal(plate.facing.x(), 0, plate.facing.y());
    if (QVector3D::dotProduct(plate.centre - b.origin, normal) >= 0)
        return; // seen from behind
    const QVector3D right = QVector3D(normal.z(), 0, -normal.x()).normalized() * (plate.width / 2);
    const QVector3D up(0, plate.height / 2, 0);
    const QList<QVector3D> corners { plate.centre - right + up, plate.centre + right + up,
        plate.centre + right - up, plate.centre - right - up };
    QPolygonF quad;
    for (const QVector3D &c : corners) {
        const QVector3D cam = toCamera(b, c);
        if (cam.z() > -0.1f)
            return;
        quad.append(project(k, cam));
    }
    const QRectF face(0, 0, 420, 160);
    QTransform map;
    if (!QTransform::quadToQuad(
            QPolygonF({ face.topLeft(), face.topRight(), face.bottomRight(), face.bottomLeft() }), quad, map))
        return;
    p.save();
    p.setTransform(map);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 6));
    p.setBrush(Qt::white);
    p.drawRect(face);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(80);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(face, Qt::AlignCenter, plate.text);
    p.restore();
}

} // namespace

std::array<float, 16> syntheticCameraTransform(const SyntheticCameraPose &pose)
{
    const float sy = std::sin(pose.yaw), cy = std::cos(pose.yaw);
    const float sp = std::sin(pose.pitch), cp = std::cos(pose.pitch);
    const QVector3D forward(-sy * cp, sp, -cy * cp);
    const QVector3D up(sp * sy, cp, sp * cy);
    const QVector3D right = QVector3D::crossProduct(forward, up);
    const QVector3D c0 = -up, c1 = right, c2 = -forward;
    const QVector3D &o = pose.position;
    return { c0.x(), c0.y(), c0.z(), 0, c1.x(), c1.y(), c1.z(), 0, c2.x(), c2.y(), c2.z(), 0, o.x(), o.y(),
        o.z(), 1 };
}

ArIntrinsics syntheticIntrinsics(QSize imageSize)
{
    const float f = 0.8f * float(imageSize.width());
    return { f, f, float(imageSize.width()) / 2, float(imageSize.height()) / 2 };
}

SyntheticDepthRays castSyntheticDepthRays(const SyntheticArScene &scene,
    const std::array<float, 16> &transform, const ArIntrinsics &k, QSize imageSize, QSize depthSize)
{
    const Basis b = basisOf(transform);
    const float sx = float(depthSize.width()) / float(imageSize.width());
    const float sy = float(depthSize.height()) / float(imageSize.height());
    const float fx = k.fx * sx, fy = k.fy * sy, cx = k.cx * sx, cy = k.cy * sy;
    const float top = scene.floorY + scene.wallHeight;

    std::vector<WallFromOrigin> walls;
    std::vector<QVector3D> normals;
    walls.reserve(size_t(scene.walls.size()));
    normals.reserve(size_t(scene.walls.size()));
    for (const SyntheticWall &wall : scene.walls) {
        walls.push_back(wallFromOrigin(wall, b.origin));
        normals.push_back(wallNormal(wall));
    }

    SyntheticDepthRays out;
    out.size = depthSize;
    out.depth.resize(size_t(depthSize.width() * depthSize.height()));
    out.confidence.resize(out.depth.size());
    for (int row = 0; row < depthSize.height(); ++row) {
        for (int col = 0; col < depthSize.width(); ++col) {
            const QVector3D dir = b.c0 * ((float(col) - cx) / fx) + b.c1 * ((cy - float(row)) / fy) - b.c2;
            float best = std::numeric_limits<float>::infinity();
            QVector3D normal(0, 1, 0);
            if (dir.y() < 0) {
                best = (scene.floorY - b.origin.y()) / dir.y();
            } else if (dir.y() > 0) {
                best = (top - b.origin.y()) / dir.y();
            }
            for (size_t w = 0; w < walls.size(); ++w) {
                const float t = hitWall(walls[w], b.origin, dir, scene.floorY, top);
                if (t < best) {
                    best = t;
                    normal = normals[w];
                }
            }
            const size_t i = size_t(row * depthSize.width() + col);
            const float incidence = std::abs(QVector3D::dotProduct(normal, dir.normalized()));
            out.depth[i] = best;
            out.confidence[i] = incidence < 0.15f ? 0 : (incidence < 0.4f ? 1 : 2);
        }
    }
    return out;
}

ArSceneDepth addSyntheticDepthNoise(
    const SyntheticArScene &scene, const SyntheticDepthRays &rays, unsigned frameKey)
{
    std::minstd_rand noise(scene.seed * 7919u + frameKey);
    ArSceneDepth out;
    out.size = rays.size;
    out.confidence = rays.confidence;
    out.depth.resize(rays.depth.size());
    for (size_t i = 0; i < rays.depth.size(); ++i) {
        const float best = rays.depth[i];
        out.depth[i] = std::isfinite(best) ? best + jitter(noise, scene.depthNoise) : 0.0f;
    }
    return out;
}

ArSceneDepth castSyntheticDepth(const SyntheticArScene &scene, const std::array<float, 16> &transform,
    const ArIntrinsics &k, QSize imageSize, QSize depthSize, unsigned frameKey)
{
    return addSyntheticDepthNoise(
        scene, castSyntheticDepthRays(scene, transform, k, imageSize, depthSize), frameKey);
}

std::optional<float> castSyntheticRay(
    const SyntheticArScene &scene, const QVector3D &origin, const QVector3D &direction)
{
    const QVector3D dir = direction.normalized();
    const float top = scene.floorY + scene.wallHeight;
    std::optional<float> best;
    if (dir.y() < 0) {
        const float t = (scene.floorY - origin.y()) / dir.y();
        if (std::isfinite(t) && t > 0)
            best = t;
    }
    for (const SyntheticWall &wall : scene.walls) {
        const float t = hitWall(wallFromOrigin(wall, origin), origin, dir, scene.floorY, top);
        if (std::isfinite(t) && (!best || t < *best))
            best = t;
    }
    return best;
}

QImage drawSyntheticImage(const SyntheticArScene &scene, const std::array<float, 16> &transform,
    const ArIntrinsics &k, QSize imageSize)
{
    const Basis b = basisOf(transform);
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(QColor(0xd4, 0xd3, 0xcd)); // ceiling
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const float px = float(imageSize.width()) / 960.0f; // a pixel of a 960-wide picture
    drawFloor(p, scene, b, k, px);
    drawCeiling(p, scene, b, k, px);
    // Walls far to near, so nearer ones (and what hangs on them) cover farther ones.
    const QVector3D at = b.origin;
    QList<SyntheticWall> walls = scene.walls;
    const auto distance = [&](const SyntheticWall &w) {
        const QPointF mid = (w.a + w.b) / 2;
        return std::hypot(mid.x() - at.x(), mid.y() - at.z());
    };
    std::sort(walls.begin(), walls.end(),
        [&](const SyntheticWall &l, const SyntheticWall &rr) { return distance(l) > distance(rr); });
    QList<bool> plateDrawn(scene.plates.size(), false);
    for (const SyntheticWall &w : walls) {
        drawWall(p, scene, b, k, w, px);
        for (const SyntheticDoor &door : scene.doors) {
            if (onWall(w, QVector3D(float(door.at.x()), 0, float(door.at.y()))))
                drawDoor(p, scene, b, k, door, px);
        }
        for (qsizetype i = 0; i < scene.plates.size(); ++i) {
            if (!plateDrawn[i] && onWall(w, scene.plates[i].centre)) {
                drawPlate(p, b, k, scene.plates[i]);
                plateDrawn[i] = true;
            }
        }
    }
    for (qsizetype i = 0; i < scene.plates.size(); ++i) {
        if (!plateDrawn[i])
            drawPlate(p, b, k, scene.plates[i]);
    }
    return image;
}

} // namespace qvn
