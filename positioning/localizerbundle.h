// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/defaultinitallocator.h"
#include "positioning/localframe.h"
#include "positioning/localizerbundleerror.h"
#include "positioning/localizermeta.h"

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qvn {

class BundleFileSource;

/// A loaded per-building localizer bundle: candidate points, per (beacon, point) signal
/// statistics and the sparse transition matrix, checked once and then immutable.
///
/// Layout (n points, b beacons): `points` 2·n metres in the bundle frame (x east, y north,
/// point i at 2i, 2i+1); `level` n level slots; `mu` n·b mean strengths in whole dBm at
/// j·n + i (beacon-major); transition matrix in compressed rows where row i lists the moves
/// INTO point i (`tIndices` the source points, `tData` the weights).
///
/// The loader guarantees beyond the file format: 0 = tIndptr[0] ≤ … ≤ tIndptr[n] = nnz,
/// every tIndices entry < n, every float finite, transition weights ≥ 0, level indexes
/// 0…255, sigmaDb > 0 and uniformMix within [0, 1]. Level slots may have gaps (indexes
/// 0 and 2 only): always map a slot to its id through `levelIdForSlot`, never by position
/// in a sorted list.
///
/// Shared read-only (`std::shared_ptr<const LocalizerBundle>`); safe to read from any thread.
class LocalizerBundle
{
public:
    using Ptr = std::shared_ptr<const LocalizerBundle>;

    /// A load's outcome: a bundle, or the error that stopped it (never both).
    struct LoadResult
    {
        Ptr bundle;
        std::optional<LocalizerBundleError> error;
        explicit operator bool() const { return bundle != nullptr; }
    };

    /// Loads the bundle in `directory`. With `preferLUT` the LUT variant is taken when it
    /// is complete, else full tables (see `load(source, …)`). Blocks on file I/O: call it
    /// off the main thread.
    [[nodiscard]] static LoadResult load(const QString &directory, bool preferLUT);
    /// Loads from any file source; `directory` is only recorded.
    [[nodiscard]] static LoadResult load(
        const BundleFileSource &source, const QString &directory, bool preferLUT);

    /// "meta.json", "points.f32", "level.u8", "mu.i8", "T_indptr.u32", "T_indices.u32", "T_data.f32".
    [[nodiscard]] static QList<QString> coreFiles();
    /// "logdet.f32", "logmiss.f32".
    [[nodiscard]] static QList<QString> fullTableFiles();
    /// coreFiles followed by fullTableFiles.
    [[nodiscard]] static QList<QString> fileNames();
    /// The files a bundle with this meta consists of: the core files plus the two LUT files
    /// when the meta has a two-file "lut", else plus the full-table files.
    [[nodiscard]] static QList<QString> requiredFiles(const std::optional<LocalizerMeta> &meta);

    [[nodiscard]] const LocalizerMeta &meta() const { return m_meta; }
    [[nodiscard]] const QString &directory() const { return m_directory; }
    [[nodiscard]] const LocalFrame &frame() const { return m_frame; }
    [[nodiscard]] int n() const { return m_n; } ///< number of points, ≥ 1
    [[nodiscard]] int b() const { return m_b; } ///< number of beacons, ≥ 0
    [[nodiscard]] std::span<const float> points() const { return m_points; }
    [[nodiscard]] std::span<const uint8_t> level() const { return m_level; }
    [[nodiscard]] std::span<const int8_t> mu() const { return m_mu; }
    /// Full variant: logdet − logmiss per pair (n·b, 32-bit); LUT variant: empty.
    [[nodiscard]] std::span<const float> detMinusMiss() const { return m_detMinusMiss; }
    /// LUT variant: first LUT − second LUT per row (`lut.size` rows); full variant: absent.
    [[nodiscard]] const std::optional<std::vector<double>> &lutDetMinusMiss() const
    {
        return m_lutDetMinusMiss;
    }
    /// LUT variant: the second LUT (log P(not heard)) per row; full variant: absent.
    [[nodiscard]] const std::optional<std::vector<double>> &lutLogmiss() const { return m_lutLogmiss; }
    /// Full variant: log P(not heard) per pair (n·b); LUT variant: empty.
    [[nodiscard]] std::span<const float> logmiss() const { return m_logmiss; }
    /// Per point: the sum over all beacons of log P(not heard).
    [[nodiscard]] std::span<const double> logmissSum() const { return m_logmissSum; }
    [[nodiscard]] std::span<const uint32_t> tIndptr() const { return m_tIndptr; }
    [[nodiscard]] std::span<const uint32_t> tIndices() const { return m_tIndices; }
    [[nodiscard]] std::span<const float> tData() const { return m_tData; }
    /// Beacon key → index in `meta().beacons` (a key listed twice maps to its last position).
    [[nodiscard]] const QHash<QString, int> &beaconIndex() const { return m_beaconIndex; }
    /// Level slot → level id (an index listed twice maps to its last id).
    [[nodiscard]] const std::map<int, QString> &levelIds() const { return m_levelIds; }
    /// Number of level slots: 1 + max(largest level index, largest level.u8 value).
    [[nodiscard]] int levelSlots() const { return m_levelSlots; }

    [[nodiscard]] bool usesLUT() const { return m_lutDetMinusMiss.has_value(); }
    [[nodiscard]] const QString &version() const { return m_meta.version; }
    [[nodiscard]] const QString &building() const { return m_meta.building; }

    /// The id of a level slot: the bundle's level id, else "<building>.<slot>".
    [[nodiscard]] QString levelIdForSlot(int slot) const;
    /// Point i's coordinates in the bundle frame, metres.
    [[nodiscard]] double x(int i) const { return m_points[size_t(2 * i)]; }
    [[nodiscard]] double y(int i) const { return m_points[size_t(2 * i + 1)]; }

private:
    LocalizerBundle() = default;
    friend class LocalizerBundleLoader;

    LocalizerMeta m_meta;
    QString m_directory;
    LocalFrame m_frame;
    int m_n = 0;
    int m_b = 0;
    RawVector<float> m_points;
    RawVector<uint8_t> m_level;
    RawVector<int8_t> m_mu;
    RawVector<float> m_detMinusMiss;
    std::optional<std::vector<double>> m_lutDetMinusMiss;
    std::optional<std::vector<double>> m_lutLogmiss;
    RawVector<float> m_logmiss;
    std::vector<double> m_logmissSum;
    RawVector<uint32_t> m_tIndptr;
    RawVector<uint32_t> m_tIndices;
    RawVector<float> m_tData;
    QHash<QString, int> m_beaconIndex;
    std::map<int, QString> m_levelIds;
    int m_levelSlots = 1;
};

} // namespace qvn
