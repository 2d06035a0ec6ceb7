// SPDX-License-Identifier: MIT
#include "platform/map/strokeextruder.h"

#include <cmath>
#include <numbers>

namespace qvn::map {

namespace {

void addQuad(MapMesh &mesh, QPointF a, QPointF b, double halfWidth)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double length = std::hypot(dx, dy);
    if (!(length > 0))
        return;
    const double nx = -dy / length * halfWidth;
    const double ny = dx / length * halfWidth;
    const std::uint32_t i = mesh.addVertex(a.x() + nx, a.y() + ny);
    mesh.addVertex(a.x() - nx, a.y() - ny);
    mesh.addVertex(b.x() + nx, b.y() + ny);
    mesh.addVertex(b.x() - nx, b.y() - ny);
    mesh.indices.insert(mesh.indices.end(), { i, i + 1, i + 2, i + 1, i + 3, i + 2 });
}

void addDisc(MapMesh &mesh, QPointF centre, double radius, int segments)
{
    const std::uint32_t c = mesh.addVertex(centre.x(), centre.y());
    for (int k = 0; k < segments; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / segments;
        mesh.addVertex(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    }
    for (int k = 0; k < segments; ++k) {
        const std::uint32_t a = c + 1 + std::uint32_t(k);
        const std::uint32_t b = c + 1 + std::uint32_t((k + 1) % segments);
        mesh.indices.insert(mesh.indices.end(), { c, a, b });
    }
}

/// One solid run of the line: quads, discs at inner corners, discs at both ends.
void strokeRun(const QList<QPointF> &run, const StrokeStyle &style, bool capped, MapMesh &mesh)
{
    const double half = style.width / 2.0;
    for (qsizetype i = 0; i + 1 < run.size(); ++i)
        addQuad(mesh, run[i], run[i + 1], half);
    if (style.roundJoins) {
        for (qsizetype i = 1; i + 1 < run.size(); ++i)
            addDisc(mesh, run[i], half, style.roundSegments);
    }
    if (capped && style.roundCaps && !run.isEmpty()) {
        addDisc(mesh, run.front(), half, style.roundSegments);
        if (run.size() > 1)
            addDisc(mesh, run.back(), half, style.roundSegments);
    }
}

bool hasDashes(const QList<double> &pattern)
{
    double total = 0;
    for (double d : pattern) {
        if (!(d >= 0) || !std::isfinite(d))
            return false;
        total += d;
    }
    return pattern.size() >= 2 && total > 0;
}

} // namespace

void StrokeExtruder::extrude(const QList<QPointF> &input, const StrokeStyle &style, MapMesh &mesh)
{
    if (!(style.width > 0) || !std::isfinite(style.width))
        return;
    QList<QPointF> points;
    points.reserve(input.size() + 1);
    for (const QPointF &p : input) {
        if (std::isfinite(p.x()) && std::isfinite(p.y()) && (points.isEmpty() || p != points.back()))
            points.append(p);
    }
    if (style.closed && points.size() > 2 && points.front() != points.back())
        points.append(points.front());
    if (points.size() < 2)
        return;
    if (!hasDashes(style.dashPattern)) {
        strokeRun(points, style, !style.closed, mesh);
        if (style.closed && style.roundJoins)
            addDisc(mesh, points.front(), style.width / 2.0, style.roundSegments);
        return;
    }
    // Walk the line and cut it into the pattern's "on" runs; every run gets its own caps.
    const QList<double> &pattern = style.dashPattern;
    qsizetype slot = 0;
    double left = pattern[0];
    bool on = true;
    QList<QPointF> run { points.front() };
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        QPointF a = points[i];
        const QPointF b = points[i + 1];
        double segment = std::hypot(b.x() - a.x(), b.y() - a.y());
        while (segment > 0) {
            const double step = std::min(segment, left);
            const double t = step / segment;
            const QPointF cut(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t);
            if (on)
                run.append(cut);
            a = cut;
            segment -= step;
            left -= step;
            if (left <= 1e-12) {
                if (on && run.size() > 1)
                    strokeRun(run, style, true, mesh);
                run.clear();
                on = !on;
                slot = (slot + 1) % pattern.size();
                left = pattern[slot];
                if (on)
                    run.append(a);
            }
        }
        if (on && !run.isEmpty() && run.back() != b)
            run.append(b);
    }
    if (on && run.size() > 1)
        strokeRun(run, style, true, mesh);
}

} // namespace qvn::map
