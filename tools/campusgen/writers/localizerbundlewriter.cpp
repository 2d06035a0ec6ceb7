// SPDX-License-Identifier: MIT
// localizer/<building>/ and localizer/<building>-full/: the positioning (localizer) bundles of
// the sample campus, one per building, in both variants of the bundle format — a LUT bundle
// (mu plus two small tables indexed by −mu, what the app prefers) and a full-table bundle
// (logdet/logmiss per beacon and point). Both come from one signal model
// (BeaconSignalModel) and hold the same numbers: the LUT values are rounded to 1/4096 so
// that their 32-bit differences are exact, and the full tables are looked up from the LUT,
// so a localizer gives identical beliefs on either.
//
// Points: the campus grid (1 m, 0.4 m from walls) on every level; level slot = level index.
// Transition matrix: a point's belief moves within 2 m (Gaussian weights, σ 1 m) inside its
// area, between a room and its corridor only near their door, and between the units of a
// stairwell (adjacent levels) or a lift (any level); each source's weights sum to 1.
#include "tools/campusgen/beaconsignalmodel.h"
#include "tools/campusgen/campuswriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <bit>
#include <cmath>
#include <future>
#include <map>
#include <tuple>
#include <vector>

namespace {

using namespace qvn::campus;

static_assert(std::endian::native == std::endian::little, "bundle arrays are little-endian");

constexpr double kSpacingM = 1.0;
constexpr double kGridMarginM = 0.4;
constexpr double kMoveRadiusM = 2.0;
constexpr double kMoveSigmaM = 1.0;
constexpr double kDoorRadiusM = 1.6;
constexpr double kStairsShare = 0.05;
constexpr double kLiftShare = 0.03;
constexpr int kLutRows = 128; // mu from 0 down to −127 dBm

template <typename T> QByteArray bytesOf(const std::vector<T> &values)
{
    return QByteArray(reinterpret_cast<const char *>(values.data()), qsizetype(values.size() * sizeof(T)));
}

float quantised(double v)
{
    return float(std::round(v * 4096.0) / 4096.0);
}

struct Point
{
    CampusXY xy;
    int level = 0; // slot
    QString levelId;
    const CampusLevel *levelData = nullptr; // the level levelId names, when there is one
    QString roomId;
    const CampusRoom *room = nullptr; // the area roomId names, when there is one
};

struct Bundle
{
    std::vector<float> points;
    std::vector<uint8_t> level;
    std::vector<int8_t> mu;
    std::vector<uint32_t> indptr, indices;
    std::vector<float> data;
    std::vector<float> lutDet, lutMiss;
    std::vector<float> logdet, logmiss;
    QStringList beaconKeys;
};

class BundleBuilder
{
public:
    BundleBuilder(const CampusModel &model, const QString &code)
        : m_model(model)
        , m_signal(model)
        , m_code(code)
    {
    }

    Bundle build()
    {
        collectPoints();
        Bundle out;
        for (const Point &p : m_points) {
            out.points.push_back(float(p.xy.x));
            out.points.push_back(float(p.xy.y));
            out.level.push_back(uint8_t(p.level));
        }
        buildSignal(out);
        buildTransitions(out);
        return out;
    }

    [[nodiscard]] size_t pointCount() const { return m_points.size(); }

private:
    void collectPoints()
    {
        const CampusFrame frame = m_model.frame();
        for (const CampusGridPoint &g : m_model.gridPoints(m_code, kSpacingM, kGridMarginM)) {
            const CampusLevel *level = m_model.level(g.levelId);
            m_points.push_back({ frame.toXY(g.pos), level ? level->index : 0, g.levelId, level, g.roomId,
                m_model.room(g.roomId) });
        }
    }

    void buildSignal(Bundle &out) const
    {
        out.lutDet.resize(kLutRows);
        out.lutMiss.resize(kLutRows);
        for (int k = 0; k < kLutRows; ++k) {
            const double p = m_signal.detectionProbability(-k);
            out.lutDet[size_t(k)] = quantised(std::log(p));
            out.lutMiss[size_t(k)] = quantised(std::log1p(-p));
        }
        const auto beacons = m_model.beaconsOf(m_code);
        const size_t n = m_points.size();
        out.mu.resize(n * size_t(beacons.size()));
        for (const CampusBeacon *beacon : beacons)
            out.beaconKeys.append(beacon->key());
        // A beacon's row at every point is the bulk of the work: the rows are shared out among
        // threads, each filling rows of its own.
        const auto fillRow = [&](qsizetype j) {
            const CampusLevel *beaconLevel = m_model.level(beacons[j]->levelId);
            for (size_t i = 0; i < n; ++i) {
                const Point &p = m_points[i];
                const double mean = beaconLevel && p.levelData
                    ? m_signal.meanRssi(*beacons[j], *beaconLevel, *p.levelData, p.xy, p.roomId)
                    : m_signal.meanRssi(*beacons[j], p.levelId, p.xy, p.roomId);
                out.mu[size_t(j) * n + i] = int8_t(std::clamp<long>(std::lround(mean), -(kLutRows - 1), 0));
            }
        };
        const qsizetype threads = std::max(1, QThread::idealThreadCount());
        std::vector<std::future<void>> rows;
        for (qsizetype first = 0; first < threads; ++first) {
            rows.push_back(std::async(std::launch::async, [&, first] {
                for (qsizetype j = first; j < beacons.size(); j += threads)
                    fillRow(j);
            }));
        }
        for (std::future<void> &done : rows)
            done.get();
        out.logdet.resize(out.mu.size());
        out.logmiss.resize(out.mu.size());
        for (size_t p = 0; p < out.mu.size(); ++p) {
            out.logdet[p] = out.lutDet[size_t(-out.mu[p])];
            out.logmiss[p] = out.lutMiss[size_t(-out.mu[p])];
        }
    }

    [[nodiscard]] bool nearDoor(const QString &roomId, const CampusXY &a, const CampusXY &b) const
    {
        const CampusDoor *door = m_model.doorOf(roomId);
        if (!door)
            return false;
        const CampusXY d = m_model.frame().toXY(door->pos);
        return std::hypot(a.x - d.x, a.y - d.y) <= kDoorRadiusM
            && std::hypot(b.x - d.x, b.y - d.y) <= kDoorRadiusM;
    }

    [[nodiscard]] bool walkable(const Point &a, const Point &b) const
    {
        if (a.roomId == b.roomId)
            return true;
        const CampusRoom *ra = a.room;
        const CampusRoom *rb = b.room;
        if (!ra || !rb)
            return false;
        // Corridor areas of a level meet open, as one corridor turning a corner.
        if (ra->kind == RoomKind::Corridor && rb->kind == RoomKind::Corridor)
            return ra->levelId == rb->levelId;
        if (ra->kind == RoomKind::Corridor && rb->kind != RoomKind::Corridor)
            return nearDoor(rb->id, a.xy, b.xy);
        if (rb->kind == RoomKind::Corridor && ra->kind != RoomKind::Corridor)
            return nearDoor(ra->id, a.xy, b.xy);
        return false;
    }

    /// Share of a shaft-unit point's belief that moves to a point of another unit of the
    /// same shaft; 0 when the two are not linked.
    [[nodiscard]] double verticalShare(const Point &a, const Point &b) const
    {
        const CampusRoom *ra = a.room;
        const CampusRoom *rb = b.room;
        if (!ra || !rb || ra->shaftId.isEmpty() || ra->shaftId != rb->shaftId || a.level == b.level)
            return 0;
        if (std::hypot(a.xy.x - b.xy.x, a.xy.y - b.xy.y) > 1.0)
            return 0;
        if (ra->kind == RoomKind::Lift)
            return kLiftShare;
        return std::abs(a.level - b.level) == 1 ? kStairsShare : 0;
    }

    void buildTransitions(Bundle &out) const
    {
        // Buckets of 2 m cells per level find the neighbours of a point quickly.
        using Cell = std::tuple<int, qint64, qint64>; // level slot, column, row
        const auto cellOf = [](const Point &p, qint64 dx = 0, qint64 dy = 0) {
            return Cell(p.level, qint64(std::floor(p.xy.x / kMoveRadiusM)) + dx,
                qint64(std::floor(p.xy.y / kMoveRadiusM)) + dy);
        };
        std::map<Cell, std::vector<uint32_t>> buckets;
        QHash<QString, QList<uint32_t>> shaftPoints;
        for (uint32_t i = 0; i < m_points.size(); ++i) {
            buckets[cellOf(m_points[i])].push_back(i);
            const CampusRoom *room = m_points[i].room;
            if (room && !room->shaftId.isEmpty())
                shaftPoints[room->shaftId].append(i);
        }
        std::vector<std::tuple<uint32_t, uint32_t, double>> moves; // (to, from, weight)
        for (uint32_t s = 0; s < m_points.size(); ++s) {
            const Point &a = m_points[s];
            std::vector<std::pair<uint32_t, double>> targets;
            for (qint64 dx = -1; dx <= 1; ++dx) {
                for (qint64 dy = -1; dy <= 1; ++dy) {
                    const auto bucket = buckets.find(cellOf(a, dx, dy));
                    if (bucket == buckets.end())
                        continue;
                    for (const uint32_t t : bucket->second) {
                        const Point &b = m_points[t];
                        const double d = std::hypot(a.xy.x - b.xy.x, a.xy.y - b.xy.y);
                        if (d <= kMoveRadiusM && walkable(a, b))
                            targets.emplace_back(t, std::exp(-d * d / (2 * kMoveSigmaM * kMoveSigmaM)));
                    }
                }
            }
            const CampusRoom *room = a.room;
            if (room && !room->shaftId.isEmpty()) {
                for (const uint32_t t : shaftPoints.value(room->shaftId)) {
                    if (const double share = verticalShare(a, m_points[t]); share > 0)
                        targets.emplace_back(t, share);
                }
            }
            double sum = 0;
            for (const auto &target : targets)
                sum += target.second;
            for (const auto &[t, w] : targets)
                moves.emplace_back(t, s, w / sum);
        }
        std::sort(moves.begin(), moves.end());
        out.indptr.assign(m_points.size() + 1, 0);
        for (const auto &[to, from, w] : moves) {
            ++out.indptr[to + 1];
            out.indices.push_back(from);
            out.data.push_back(float(w));
        }
        for (size_t i = 1; i < out.indptr.size(); ++i)
            out.indptr[i] += out.indptr[i - 1];
    }

    const CampusModel &m_model;
    BeaconSignalModel m_signal;
    QString m_code;
    std::vector<Point> m_points;
};

QJsonObject metaFor(const CampusModel &model, const QString &code, const Bundle &bundle, bool lut)
{
    QJsonArray levels;
    for (const CampusLevel *level : model.levelsOf(code))
        levels.append(QJsonObject { { "id", level->id }, { "index", level->index },
            { "slab", level->elevationM }, { "vertical_order", level->verticalOrder } });
    QJsonObject meta { { "version", model.info().version }, { "building", code },
        { "uuid", model.info().beaconUuid },
        { "origin", QJsonObject { { "lon", model.info().origin.lon }, { "lat", model.info().origin.lat } } },
        { "levels", levels }, { "n_points", qint64(bundle.level.size()) },
        { "n_beacons", bundle.beaconKeys.size() },
        { "beacons", QJsonArray::fromStringList(bundle.beaconKeys) }, { "sigma_db", 6.0 }, { "z_clamp", 9.0 },
        { "uniform_mix", 0.001 }, { "est_radius_m", 6.0 }, { "device_offsets_db", QJsonObject {} },
        { "format", "qvn-localizer/1" } };
    if (lut) {
        meta.insert("lut",
            QJsonObject { { "files", QJsonArray { "lut_logdet.f32", "lut_logmiss.f32" } },
                { "index", "neg_mu" }, { "size", kLutRows } });
        meta.insert("derived",
            QJsonObject {
                { "logdet.f32", "lut_logdet.f32[-mu]" }, { "logmiss.f32", "lut_logmiss.f32[-mu]" } });
    }
    return meta;
}

bool writeBundle(const CampusModel &model, const QString &outDir, const QString &folder, const QString &code,
    const Bundle &bundle, bool lut, QString *error)
{
    const auto put = [&](const QString &name, const QByteArray &bytes) {
        return writeCampusFile(outDir, folder + QLatin1Char('/') + name, bytes, error);
    };
    const QByteArray meta = QJsonDocument(metaFor(model, code, bundle, lut)).toJson(QJsonDocument::Indented);
    bool ok = put(QStringLiteral("meta.json"), meta)
        && put(QStringLiteral("points.f32"), bytesOf(bundle.points))
        && put(QStringLiteral("level.u8"), bytesOf(bundle.level))
        && put(QStringLiteral("mu.i8"), bytesOf(bundle.mu))
        && put(QStringLiteral("T_indptr.u32"), bytesOf(bundle.indptr))
        && put(QStringLiteral("T_indices.u32"), bytesOf(bundle.indices))
        && put(QStringLiteral("T_data.f32"), bytesOf(bundle.data));
    if (ok && lut)
        ok = put(QStringLiteral("lut_logdet.f32"), bytesOf(bundle.lutDet))
            && put(QStringLiteral("lut_logmiss.f32"), bytesOf(bundle.lutMiss));
    if (ok && !lut)
        ok = put(QStringLiteral("logdet.f32"), bytesOf(bundle.logdet))
            && put(QStringLiteral("logmiss.f32"), bytesOf(bundle.logmiss));
    return ok;
}

bool writeLocalizerBundles(const CampusModel &model, const QString &outDir, QString *error)
{
    // Each building's bundle is long work of its own (every beacon at every point): built side
    // by side, written in the buildings' order.
    const QStringList codes = BeaconSignalModel::positioningBuildings(model);
    std::vector<std::future<Bundle>> building;
    for (const QString &code : codes)
        building.push_back(
            std::async(std::launch::async, [&model, code] { return BundleBuilder(model, code).build(); }));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString &code = codes[i];
        const Bundle bundle = building[size_t(i)].get();
        if (bundle.level.empty())
            continue;
        if (!writeBundle(model, outDir, QStringLiteral("localizer/") + code, code, bundle, true, error)
            || !writeBundle(model, outDir, QStringLiteral("localizer/") + code + QStringLiteral("-full"),
                code, bundle, false, error))
            return false;
    }
    return true;
}

} // namespace

QVN_CAMPUS_WRITER("localizer", writeLocalizerBundles)
