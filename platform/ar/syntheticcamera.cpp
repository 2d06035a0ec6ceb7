// SPDX-License-Identifier: MIT
#include "platform/ar/syntheticcamera.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <cmath>
#include <limits>
#include <random>

namespace qvn {

namespace {

struct Basis
{
    QVector3D c0, c1, c2, origin;
};

Basis basisOf(const std::array<float, 16> &m)
{
    return { { m[0], m[1], m[2] }, { m[4], m[5], m[6] }, { m[8], m[9], m[10] }, { m[12], m[13], m[14] } };
}

// A ray origin + t·dir against one wall; t in metres of viewing depth when dir's forward part is 1.
std::optional<float> hitWall(
    const SyntheticWall &wall, const QVector3D &o, const QVector3D &dir, float floorY, float top)
{
    const float ex = float(wall.b.x() - wall.a.x());
    const float ez = float(wall.b.y() - wall.a.y());
    const float denom = dir.x() * ez - dir.z() * ex;
    if (std::abs(denom) < 1e-9f)
        return std::nullopt;
    const float ax = float(wall.a.x()) - o.x();
    const float az = float(wall.a.y()) - o.z();
    const float t = (ax * ez - az * ex) / denom;
    const float s = (ax * dir.z() - az * dir.x()) / denom;
    if (t <= 0 || s < 0 || s > 1)
        return std::nullopt;
    const float y = o.y() + t * dir.y();
    if (y < floorY || y > top)
        return std::nullopt;
    return t;
}

QVector3D wallNormal(const SyntheticWall &wall)
{
    return QVector3D(float(-(wall.b.y() - wall.a.y())), 0, float(wall.b.x() - wall.a.x())).normalized();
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

ArSceneDepth castSyntheticDepth(const SyntheticArScene &scene, const std::array<float, 16> &transform,
    const ArIntrinsics &k, QSize imageSize, QSize depthSize, unsigned frameKey)
{
    const Basis b = basisOf(transform);
    const float sx = float(depthSize.width()) / float(imageSize.width());
    const float sy = float(depthSize.height()) / float(imageSize.height());
    const float fx = k.fx * sx, fy = k.fy * sy, cx = k.cx * sx, cy = k.cy * sy;
    const float top = scene.floorY + scene.wallHeight;
    std::minstd_rand noise(scene.seed * 7919u + frameKey);
    std::uniform_real_distribution<float> jitter(-scene.depthNoise, scene.depthNoise);

    ArSceneDepth out;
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
            for (const SyntheticWall &wall : scene.walls) {
                const std::optional<float> t = hitWall(wall, b.origin, dir, scene.floorY, top);
                if (t && *t < best) {
                    best = *t;
                    normal = wallNormal(wall);
                }
            }
            const size_t i = size_t(row * depthSize.width() + col);
            const float incidence = std::abs(QVector3D::dotProduct(normal, dir.normalized()));
            out.depth[i] = std::isfinite(best) ? best + jitter(noise) : 0.0f;
            out.confidence[i] = incidence < 0.15f ? 0 : (incidence < 0.4f ? 1 : 2);
        }
    }
    return out;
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
        const std::optional<float> t = hitWall(wall, origin, dir, scene.floorY, top);
        if (t && std::isfinite(*t) && (!best || *t < *best))
            best = t;
    }
    return best;
}

QImage drawSyntheticImage(const SyntheticArScene &scene, const std::array<float, 16> &transform,
    const ArIntrinsics &k, QSize imageSize)
{
    const Basis b = basisOf(transform);
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(QColor(0xd8, 0xd8, 0xd2)); // ceiling
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QVector3D at = b.origin;
    const float r = 80;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0x7f, 0x70));
    p.drawPolygon(projectClipped(b, k,
        { { at.x() - r, scene.floorY, at.z() - r }, { at.x() + r, scene.floorY, at.z() - r },
            { at.x() + r, scene.floorY, at.z() + r }, { at.x() - r, scene.floorY, at.z() + r } }));
    // Walls far to near, so nearer ones cover farther ones.
    QList<SyntheticWall> walls = scene.walls;
    const auto distance = [&](const SyntheticWall &w) {
        const QPointF mid = (w.a + w.b) / 2;
        return std::hypot(mid.x() - at.x(), mid.y() - at.z());
    };
    std::sort(walls.begin(), walls.end(),
        [&](const SyntheticWall &l, const SyntheticWall &rr) { return distance(l) > distance(rr); });
    p.setPen(QPen(QColor(0x60, 0x60, 0x5c), 2));
    p.setBrush(QColor(0xee, 0xec, 0xe6));
    for (const SyntheticWall &w : walls) {
        const float ax = float(w.a.x()), az = float(w.a.y()), bx = float(w.b.x()), bz = float(w.b.y());
        const float top = scene.floorY + scene.wallHeight;
        p.drawPolygon(projectClipped(
            b, k, { { ax, scene.floorY, az }, { bx, scene.floorY, bz }, { bx, top, bz }, { ax, top, az } }));
    }
    for (const SyntheticPlate &plate : scene.plates) {
        const QVector3D normal(plate.facing.x(), 0, plate.facing.y());
        if (QVector3D::dotProduct(plate.centre - at, normal) >= 0)
            continue; // seen from behind
        const QVector3D right = QVector3D(normal.z(), 0, -normal.x()).normalized() * (plate.width / 2);
        const QVector3D up(0, plate.height / 2, 0);
        const QList<QVector3D> corners { plate.centre - right + up, plate.centre + right + up,
            plate.centre + right - up, plate.centre - right - up };
        QPolygonF quad;
        for (const QVector3D &c : corners) {
            const QVector3D cam = toCamera(b, c);
            if (cam.z() > -0.1f)
                break;
            quad.append(project(k, cam));
        }
        if (quad.size() != 4)
            continue;
        const QRectF face(0, 0, 420, 160);
        QTransform map;
        if (!QTransform::quadToQuad(
                QPolygonF({ face.topLeft(), face.topRight(), face.bottomRight(), face.bottomLeft() }), quad,
                map))
            continue;
        p.save();
        p.setTransform(map);
        p.setPen(Qt::NoPen);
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
    return image;
}

} // namespace qvn
