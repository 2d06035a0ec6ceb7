// SPDX-License-Identifier: MIT
#include "tools/campusgen/campuswriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>
#include <algorithm>

namespace qvn::campus {
namespace {

// Function-local statics: safe to use from other translation units' static initialisers.
std::vector<CampusWriter> &writers()
{
    static std::vector<CampusWriter> list;
    return list;
}

QStringList &duplicateNames()
{
    static QStringList list;
    return list;
}

} // namespace

bool CampusWriterRegistry::add(const QString &name, CampusWriteFn write)
{
    // The first registration of a name wins. A later one stays out of the list and has its name
    // noted instead, so three writers called "graph" give one entry here and "graph" twice in
    // duplicates().
    if (find(name)) {
        duplicateNames().append(name);
        return false;
    }
    writers().push_back({ name, write });
    return true;
}

std::vector<CampusWriter> CampusWriterRegistry::all()
{
    std::vector<CampusWriter> list = writers();
    std::sort(list.begin(), list.end(),
        [](const CampusWriter &a, const CampusWriter &b) { return a.name < b.name; });
    return list;
}

// The pointer leads into the registry's own vector, and a later add() may move the elements. Use
// it at once rather than keep it across registrations.
const CampusWriter *CampusWriterRegistry::find(const QString &name)
{
    for (const CampusWriter &w : writers()) {
        if (w.name == name)
            return &w;
    }
    return nullptr;
}

QStringList CampusWriterRegistry::duplicates()
{
    return duplicateNames();
}

QList<CampusWriterFailure> runCampusWriters(
    const CampusModel &model, const QString &outDir, const std::vector<CampusWriter> &writers)
{
    std::vector<QString> errors(writers.size());
    // Chars, not bools: std::vector<bool> packs its elements into shared bytes, and the threads
    // below write neighbouring elements at the same time.
    std::vector<char> written(writers.size(), 0);
    {
        QThreadPool pool;
        for (size_t i = 0; i < writers.size(); ++i) {
            // The index is captured by value because the loop moves on while the task runs. The
            // rest is captured by reference, which holds because waitForDone() returns before
            // those variables go away.
            pool.start([&, i] { written[i] = writers[i].write(model, outDir, &errors[i]); });
        }
        pool.waitForDone();
    }
    QList<CampusWriterFailure> failures;
    for (size_t i = 0; i < writers.size(); ++i) {
        if (!written[i])
            failures.append({ writers[i].name, errors[i] });
    }
    return failures;
}

bool writeCampusFile(
    const QString &outDir, const QString &relativePath, const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = relativePath + QStringLiteral(": ") + why;
        return false;
    };
    // Cleaning comes first so that checking the start is enough: "a/../../b" becomes "../b" and is
    // refused.
    const QString clean = QDir::cleanPath(relativePath);
    if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean == QLatin1StringView("..")
        || clean.startsWith(QLatin1StringView("../")))
        return fail(QStringLiteral("not a path inside the output directory"));
    const QString path = QDir(outDir).filePath(clean);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("cannot create its directory"));
    // Until commit() the old file stays as it was; on an early return the temporary file is
    // dropped.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace qvn::campus
