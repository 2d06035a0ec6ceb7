// SPDX-License-Identifier: MIT
#include "positioning/localizerbundle.h"

#include "positioning/directorybundlesource.h"
#include "positioning/logging.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace qvn {

// The array files are little-endian and read straight into typed memory.
static_assert(std::endian::native == std::endian::little, "bundle arrays are read as little-endian");

namespace {

// Loads a localizer bundle from a file source into one object, stopping at the first check that
// fails. The meta record comes first, because its point and beacon counts fix the sizes of the
// arrays that follow. After the core arrays come either the compact lookup tables or the full
// per-pair tables, then the value checks and the indexes. Steps report through a thrown Failure
// that load turns into a null bundle with an error.
const QString kMeta = QStringLiteral("meta.json");
const QString kPoints = QStringLiteral("points.f32");
const QString kLevelEntry = QStringLiteral("level.u8");
const QString kMu = QStringLiteral("mu.i8");
const QString kIndptr = QStringLiteral("T_indptr.u32");
const QString kIndices = QStringLiteral("T_indices.u32");
const QString kData = QStringLiteral("T_data.f32");
const QString kLogdet = QStringLiteral("logdet.f32");
const QString kLogmiss = QStringLiteral("logmiss.f32");

// meta.json is read whole; anything this large is not a meta record.
constexpr qint64 kMaxMetaBytes = 64 * 1024 * 1024;
constexpr uint32_t kExponentBits = 0x7f800000u;

struct Failure
{
    LocalizerBundleError error;
};

} // namespace

/// The loading steps, in the order that decides which error wins.
class LocalizerBundleLoader
{
public:
    LocalizerBundleLoader(const BundleFileSource &source, bool preferLUT)
        : m_source(source)
        , m_preferLUT(preferLUT)
    {
    }

    // Each step relies on earlier ones: readMeta sets the counts, readCoreArrays the mu values
    // that the lookup tables are summed over, and checkContents limits the level indexes that
    // buildIndexes casts to int.
    void run(LocalizerBundle &bundle)
    {
        readMeta(bundle);
        readCoreArrays(bundle);
        checkTransitionIndices(bundle);
        if (chooseLUT(bundle))
            readLutVariant(bundle);
        else
            readFullVariant(bundle);
        checkContents(bundle);
        buildIndexes(bundle);
    }

private:
    [[noreturn]] static void fail(LocalizerBundleError error) { throw Failure { std::move(error) }; }

    // Compares the file size with the expected element count before allocating, so a wrong count
    // in the meta costs no memory. For 3 points, points.f32 must hold 6 floats, 24 bytes; 26 bytes
    // fail on the remainder.
    template <typename T> RawVector<T> readArray(const QString &name, uint64_t expected) const
    {
        const auto bytes = m_source.size(name);
        if (!bytes || *bytes < 0)
            fail(LocalizerBundleError::missingFile(name));
        const auto count = uint64_t(*bytes);
        if (count % sizeof(T) != 0 || count / sizeof(T) != expected)
            fail(LocalizerBundleError::sizeMismatch(name, int64_t(expected), int64_t(count / sizeof(T))));
        RawVector<T> values(expected);
        if (!m_source.read(name, reinterpret_cast<char *>(values.data()), *bytes))
            fail(LocalizerBundleError::missingFile(name));
        return values;
    }

    [[nodiscard]] bool exists(const QString &name) const { return m_source.size(name).has_value(); }

    void readMeta(LocalizerBundle &bundle) const
    {
        const auto bytes = m_source.size(kMeta);
        if (!bytes || *bytes < 0)
            fail(LocalizerBundleError::missingFile(kMeta));
        if (*bytes > kMaxMetaBytes)
            fail(LocalizerBundleError::badMeta(QStringLiteral("meta.json is larger than 64 MiB")));
        QByteArray text(*bytes, Qt::Uninitialized);
        if (!m_source.read(kMeta, text.data(), *bytes))
            fail(LocalizerBundleError::missingFile(kMeta));
        QString why;
        auto meta = LocalizerMeta::decode(text, &why);
        if (!meta)
            fail(LocalizerBundleError::badMeta(why));
        if (meta->nPoints < 1)
            fail(LocalizerBundleError::badMeta(QStringLiteral("n_points must be > 0")));
        // The tables have one row for each beacon counted in n_beacons, while buildIndexes numbers
        // the names in the list. Unequal counts would leave names without a row or rows without a
        // name.
        if (meta->nBeacons != meta->beacons.size())
            fail(LocalizerBundleError::badMeta(QStringLiteral("beacons has %1 keys, n_beacons %2")
                                                   .arg(meta->beacons.size())
                                                   .arg(meta->nBeacons)));
        // Counts are held as int; a point count beyond that cannot be a real building and
        // would only make the size arithmetic below overflow.
        if (meta->nPoints > std::numeric_limits<int32_t>::max())
            fail(
                LocalizerBundleError::badMeta(QStringLiteral("n_points %1 is too large").arg(meta->nPoints)));
        bundle.m_meta = std::move(*meta);
        bundle.m_n = int(bundle.m_meta.nPoints);
        bundle.m_b = int(bundle.m_meta.nBeacons);
    }

    // Multiplies in 64 bits: 70000 points and 40000 beacons make 2.8 billion entries, more than a
    // 32-bit int holds.
    [[nodiscard]] uint64_t pairs(const LocalizerBundle &bundle) const
    {
        return uint64_t(bundle.m_n) * uint64_t(bundle.m_b);
    }

    void readCoreArrays(LocalizerBundle &bundle) const
    {
        const auto n = uint64_t(bundle.m_n);
        bundle.m_points = readArray<float>(kPoints, 2 * n);
        bundle.m_level = readArray<uint8_t>(kLevelEntry, n);
        bundle.m_mu = readArray<int8_t>(kMu, pairs(bundle));
        bundle.m_tIndptr = readArray<uint32_t>(kIndptr, n + 1);
        // The last row start closes the last row, so it is also the number of stored transitions.
        // With 2 points and starts 0, 3, 5, row 0 owns entries 0 to 2, row 1 owns 3 and 4, and
        // both T files must hold 5 values.
        const uint64_t nnz = bundle.m_tIndptr.back();
        bundle.m_tIndices = readArray<uint32_t>(kIndices, nnz);
        bundle.m_tData = readArray<float>(kData, nnz);
    }

    static void checkTransitionIndices(const LocalizerBundle &bundle)
    {
        for (const uint32_t index : bundle.m_tIndices) {
            if (index >= uint32_t(bundle.m_n))
                fail(LocalizerBundleError::badMeta(QStringLiteral("T index %1 out of range").arg(index)));
        }
    }

    // Full tables win when both files exist, unless the caller prefers the LUT. Otherwise the LUT
    // is taken if both its files exist. When neither pair is complete the answer is false, and
    // readFullVariant then fails with the name of a missing file.
    [[nodiscard]] bool chooseLUT(const LocalizerBundle &bundle) const
    {
        if (exists(kLogdet) && exists(kLogmiss) && !m_preferLUT)
            return false;
        const auto &lut = bundle.m_meta.lut;
        return lut && lut->files.size() == 2 && exists(lut->files[0]) && exists(lut->files[1]);
    }

    // Row k of the lookup tables serves mu = -k, so a mu of -70 reads row 70.
    void readLutVariant(LocalizerBundle &bundle) const
    {
        const auto &lut = *bundle.m_meta.lut;
        const auto rows = uint64_t(lut.size);
        const auto det = readArray<float>(lut.files[0], rows);
        const auto miss = readArray<float>(lut.files[1], rows);
        std::vector<double> detMinusMiss(rows);
        std::vector<double> logmiss(rows);
        for (size_t k = 0; k < rows; ++k) {
            // Stored as a difference so that one addition swaps a beacon's term in the sum. With
            // log-miss values -0.1 and -0.2 the sum is -0.3; hearing the first beacon at log-det
            // -3 adds -2.9 and gives -3.2, which is -3 plus -0.2.
            detMinusMiss[k] = double(det[k]) - double(miss[k]);
            logmiss[k] = double(miss[k]);
        }
        const size_t n = size_t(bundle.m_n);
        bundle.m_logmissSum.assign(n, 0.0);
        for (size_t j = 0; j < size_t(bundle.m_b); ++j) {
            const int8_t *row = bundle.m_mu.data() + j * n;
            for (size_t i = 0; i < n; ++i) {
                const int m = row[i];
                // Must come before the lookup below: with 101 rows mu may run from 0 down to -100,
                // and anything else would index outside the tables.
                if (m > 0 || uint64_t(-m) >= rows)
                    fail(LocalizerBundleError::badMeta(QStringLiteral("mu %1 outside LUT range").arg(m)));
                bundle.m_logmissSum[i] += logmiss[size_t(-m)];
            }
        }
        bundle.m_lutDetMinusMiss = std::move(detMinusMiss);
        bundle.m_lutLogmiss = std::move(logmiss);
    }

    // Overwrites the loaded logdet values with det minus miss, so no second array of that size is
    // needed. After the loop the plain logdet values are gone.
    void readFullVariant(LocalizerBundle &bundle) const
    {
        auto detMinusMiss = readArray<float>(kLogdet, pairs(bundle));
        bundle.m_logmiss = readArray<float>(kLogmiss, pairs(bundle));
        const size_t n = size_t(bundle.m_n);
        bundle.m_logmissSum.assign(n, 0.0);
        // A float is not finite exactly when its exponent bits are all ones. Folding those bits
        // with an integer max checks the tables in the same (vectorised) pass, so the usual,
        // clean bundle is read only once.
        uint32_t exponents = 0;
        for (size_t j = 0; j < size_t(bundle.m_b); ++j) {
            float *det = detMinusMiss.data() + j * n;
            const float *miss = bundle.m_logmiss.data() + j * n;
            for (size_t i = 0; i < n; ++i) {
                bundle.m_logmissSum[i] += double(miss[i]);
                det[i] = det[i] - miss[i]; // 32-bit difference, like the bundle tools
                exponents = std::max(exponents, std::bit_cast<uint32_t>(det[i]) & kExponentBits);
                exponents = std::max(exponents, std::bit_cast<uint32_t>(miss[i]) & kExponentBits);
            }
        }
        // The masked bits reach the full mask only for an infinity or NaN: 1.0f gives 0x3f800000,
        // an infinity 0x7f800000. One such value anywhere therefore fixes the maximum.
        m_tablesFinite = exponents != kExponentBits;
        bundle.m_detMinusMiss = std::move(detMinusMiss);
    }

    // What the format itself does not rule out but the localizer cannot survive: row starts
    // that run backwards (out-of-bounds reads in the predict step), level indexes that are no
    // slot, and values that turn every belief into NaN.
    void checkContents(const LocalizerBundle &bundle) const
    {
        const auto &meta = bundle.m_meta;
        const auto finite = [](double v) { return std::isfinite(v); };
        if (!finite(meta.origin.lon) || !finite(meta.origin.lat))
            fail(LocalizerBundleError::badMeta(QStringLiteral("origin is not finite")));
        if (!finite(meta.sigmaDb) || meta.sigmaDb <= 0)
            fail(LocalizerBundleError::badMeta(QStringLiteral("sigma_db must be > 0")));
        if (!finite(meta.zClamp) || !finite(meta.estRadiusM))
            fail(LocalizerBundleError::badMeta(QStringLiteral("z_clamp and est_radius_m must be finite")));
        // Written as a positive range test so that NaN, which fails both comparisons, is refused
        // too.
        if (!(meta.uniformMix >= 0 && meta.uniformMix <= 1))
            fail(LocalizerBundleError::badMeta(QStringLiteral("uniform_mix must be within 0 and 1")));
        for (const auto &level : meta.levels) {
            if (level.index < 0 || level.index > 255)
                fail(LocalizerBundleError::badMeta(
                    QStringLiteral("level index %1 out of range").arg(level.index)));
        }
        const auto &indptr = bundle.m_tIndptr;
        if (indptr.front() != 0)
            fail(LocalizerBundleError::badMeta(
                QStringLiteral("T_indptr starts at %1, not 0").arg(indptr.front())));
        // A first start of 0, no decrease, and arrays sized by the last start together keep every
        // row's range inside the T arrays. Equal neighbours are allowed and mean an empty row: 0,
        // 3, 3 leaves row 1 without transitions.
        for (size_t i = 1; i < indptr.size(); ++i) {
            if (indptr[i] < indptr[i - 1])
                fail(
                    LocalizerBundleError::badMeta(QStringLiteral("T_indptr decreases at row %1").arg(i - 1)));
        }
        checkFinite(kPoints, bundle.m_points);
        checkFinite(kData, bundle.m_tData);
        for (size_t k = 0; k < bundle.m_tData.size(); ++k) {
            if (bundle.m_tData[k] < 0)
                fail(LocalizerBundleError::badMeta(QStringLiteral("T_data.f32 value %1 is negative").arg(k)));
        }
        // On the LUT path the flag keeps its initial false, but neither array was filled, so the
        // scans find nothing. Log-miss goes first because the other array already holds the
        // difference: a bad log-miss value spoils both and would otherwise be blamed on
        // logdet.f32.
        if (!m_tablesFinite) { // find and name the culprit
            checkFinite(kLogmiss, bundle.m_logmiss);
            checkFinite(kLogdet, bundle.m_detMinusMiss);
        }
        // The log-miss file, files[1], again goes first, since the difference table inherits its
        // bad values.
        if (bundle.m_lutDetMinusMiss) {
            checkFinite(meta.lut->files[1], *bundle.m_lutLogmiss);
            checkFinite(meta.lut->files[0], *bundle.m_lutDetMinusMiss);
        }
    }

    template <typename Vector> static void checkFinite(const QString &name, const Vector &values)
    {
        const auto bad = std::find_if(values.begin(), values.end(), [](auto v) { return !std::isfinite(v); });
        if (bad != values.end())
            fail(LocalizerBundleError::badMeta(
                QStringLiteral("%1 value %2 is not finite").arg(name).arg(bad - values.begin())));
    }

    // When two level entries share an index, the later id replaces the earlier one.
    static void buildIndexes(LocalizerBundle &bundle)
    {
        const auto &meta = bundle.m_meta;
        bundle.m_beaconIndex.reserve(meta.beacons.size());
        for (int p = 0; p < meta.beacons.size(); ++p)
            bundle.m_beaconIndex.insert(meta.beacons[p], p);
        int largest = 0;
        for (const auto &level : meta.levels) {
            bundle.m_levelIds[int(level.index)] = level.id;
            largest = std::max(largest, int(level.index));
        }
        // Slots used by points count even when the meta lists no such level: levels 0 and 1 plus a
        // point on slot 4 give 5 slots.
        for (const uint8_t slot : bundle.m_level)
            largest = std::max(largest, int(slot));
        bundle.m_levelSlots = largest + 1;
        bundle.m_frame = LocalFrame { meta.origin.lon, meta.origin.lat };
    }

    const BundleFileSource &m_source;
    bool m_preferLUT;
    // Set only by readFullVariant, and mutable because that step is const.
    mutable bool m_tablesFinite = false;
};

LocalizerBundle::LoadResult LocalizerBundle::load(const QString &directory, bool preferLUT)
{
    // The loader keeps a reference to the source; this temporary lives until the inner load has
    // returned.
    return load(DirectoryBundleSource(directory), directory, preferLUT);
}

// The bundle is filled in place and handed out only after run has returned. On a failure the
// partly filled object is released with its shared_ptr.
LocalizerBundle::LoadResult LocalizerBundle::load(
    const BundleFileSource &source, const QString &directory, bool preferLUT)
{
    auto bundle = std::shared_ptr<LocalizerBundle>(new LocalizerBundle);
    bundle->m_directory = directory;
    try {
        LocalizerBundleLoader(source, preferLUT).run(*bundle);
    } catch (const Failure &failure) {
        qCWarning(lcPositioning) << "bundle" << directory << "rejected:" << failure.error.description();
        return { nullptr, failure.error };
    } catch (const std::bad_alloc &) {
        return { nullptr, LocalizerBundleError::badMeta(QStringLiteral("bundle too large for memory")) };
    }
    return { std::move(bundle), std::nullopt };
}

QList<QString> LocalizerBundle::coreFiles()
{
    return { kMeta, kPoints, kLevelEntry, kMu, kIndptr, kIndices, kData };
}

QList<QString> LocalizerBundle::fullTableFiles()
{
    return { kLogdet, kLogmiss };
}

QList<QString> LocalizerBundle::fileNames()
{
    return coreFiles() + fullTableFiles();
}

// Without a meta, or without a LUT naming exactly two files, the full tables are listed instead.
QList<QString> LocalizerBundle::requiredFiles(const std::optional<LocalizerMeta> &meta)
{
    if (meta && meta->lut && meta->lut->files.size() == 2)
        return coreFiles() + meta->lut->files;
    return fileNames();
}

// A slot can come from level.u8 without a level entry in the meta. It then gets a composed id:
// building "B" and slot 3 give "B.3".
QString LocalizerBundle::levelIdForSlot(int slot) const
{
    const auto it = m_levelIds.find(slot);
    if (it != m_levelIds.end())
        return it->second;
    return m_meta.building + QLatin1Char('.') + QString::number(slot);
}

} // namespace qvn
