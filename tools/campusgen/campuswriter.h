// SPDX-License-Identifier: MIT
#pragma once

// Writers of the sample campus: each turns the one CampusModel into the files of one format
// (campus.json, walk graph, venue index, floor plans, positioning bundles, search database, ...).
//
// Adding a writer is one new file in tools/campusgen/writers/:
//
//     #include "tools/campusgen/campuswriter.h"
//     namespace {
//     bool writeWalkGraph(const qvn::campus::CampusModel &model, const QString &outDir, QString *error)
//     {
//         return qvn::campus::writeCampusFile(outDir, QStringLiteral("graph/tavrin.v2.json"), bytes, error);
//     }
//     } // namespace
//     QVN_CAMPUS_WRITER("graph", writeWalkGraph)
//
// The writers folder is compiled into the campusgen program (and its tests) as object files,
// never into a static library, so the static registration cannot be dropped by the linker.

#include "tools/campusgen/campusmodel.h"

#include <QList>
#include <QString>
#include <cmath>
#include <vector>

namespace qvn::campus {

/// Writes one format of `model` under the directory `outDir` (which exists). Returns false and
/// sets `*error` on failure. Must be deterministic: same model, same bytes.
using CampusWriteFn = bool (*)(const CampusModel &model, const QString &outDir, QString *error);

struct CampusWriter
{
    QString name; // short, unique: "campus", "graph", "venue", ...
    CampusWriteFn write = nullptr;
};

/// Process-wide list of writers, filled during static initialisation by QVN_CAMPUS_WRITER.
class CampusWriterRegistry
{
public:
    /// Registers a writer; returns true so it can initialise a static. A second writer with the
    /// same name is refused (false) and reported by `all()`'s caller as a duplicate.
    static bool add(const QString &name, CampusWriteFn write);
    /// All writers, sorted by name (so runs are in a stable order).
    [[nodiscard]] static std::vector<CampusWriter> all();
    [[nodiscard]] static const CampusWriter *find(const QString &name);
    /// Names registered twice (a mistake in the sources); empty normally.
    [[nodiscard]] static QStringList duplicates();
};

/// A writer that did not write, and why.
struct CampusWriterFailure
{
    QString writer;
    QString error;
};

/// Runs `writers` on `model` into `outDir` (which exists) all at once, on threads of a pool of
/// its own, and returns when every one has finished: the failures, in the order of `writers`;
/// empty when all wrote. Writers may run side by side: they only read the model (immutable) and
/// each writes files of its own, so the bytes are those of a run one after the other.
[[nodiscard]] QList<CampusWriterFailure> runCampusWriters(
    const CampusModel &model, const QString &outDir, const std::vector<CampusWriter> &writers);

/// Writes `bytes` to `outDir`/`relativePath` atomically (temporary file + rename), creating the
/// sub-directories. Refuses absolute paths and paths that climb out of `outDir` ("..").
bool writeCampusFile(
    const QString &outDir, const QString &relativePath, const QByteArray &bytes, QString *error);

/// The level id the walk graph gives its outdoor nodes.
inline const QString kOutdoorLevelId = QStringLiteral("OUT");

/// `v` rounded to `digits` decimals, so that the written numbers stay short and stable.
[[nodiscard]] inline double rounded(double v, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(v * scale) / scale;
}

} // namespace qvn::campus

#define QVN_CAMPUS_WRITER_CAT2(a, b) a##b
#define QVN_CAMPUS_WRITER_CAT(a, b) QVN_CAMPUS_WRITER_CAT2(a, b)
/// Registers `fn` (a CampusWriteFn) under `name` at program start. The flag is numbered by
/// __COUNTER__, not __LINE__: writers compiled in one batch may register on the same line.
#define QVN_CAMPUS_WRITER(name, fn)                                                                          \
    namespace {                                                                                              \
    [[maybe_unused]] const bool QVN_CAMPUS_WRITER_CAT(qvnCampusWriter_, __COUNTER__)                         \
        = ::qvn::campus::CampusWriterRegistry::add(QStringLiteral(name), fn);                                \
    }
