// SPDX-License-Identifier: MIT
// qvn-licences: the list of what a build is made of, for the profile's licences screen.
//   qvn-licences --program <elf>... [--file <path>...] --out <licences.json>
// Every library a program loads (its link closure as `ldd` resolves it) and every bundled file
// is traced to its Debian package (`dpkg-query -S`), whose version and copyright file
// (/usr/share/doc/<package>/copyright) give the row: one per package, named by it, with the
// licence of its "Files: *" paragraph and its first holders. A file no package owns (off
// Debian, a library built here) gets a row of its own whose licence is unknown; nothing fails
// the build (a program whose libraries cannot be listed is left out, with a warning). The rows
// are sorted by name; each lists the file names it covers ("files"), so a check can find every
// library in it.
#include "tools/licences/copyrightfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <optional>

namespace {

struct Row
{
    QString version;
    QString text;
    QStringList files;
};

std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

/// The libraries a program loads: file name to resolved path.
std::optional<QMap<QString, QString>> linkClosure(const QString &program)
{
    const std::optional<QString> listing = run(QStringLiteral("ldd"), { program });
    if (!listing)
        return std::nullopt;
    static const QRegularExpression resolved(QStringLiteral(R"(^\s*(\S+)\s+=>\s+(/\S+))"));
    static const QRegularExpression direct(QStringLiteral(R"(^\s*(/\S+)\s+\()"));
    QMap<QString, QString> libraries;
    for (const QString &line : listing->split(u'\n')) {
        if (const auto match = resolved.match(line); match.hasMatch())
            libraries.insert(match.captured(1), match.captured(2));
        else if (const auto loader = direct.match(line); loader.hasMatch())
            libraries.insert(QFileInfo(loader.captured(1)).fileName(), loader.captured(1));
    }
    return libraries;
}

/// The packages owning the paths, asked in one call (each query reads every package's file
/// list, so one per file would take minutes): path to package ("libqt6core6" of
/// "libqt6core6:amd64: /usr/lib/…"). Each path is asked as given and with its links resolved.
QHash<QString, QString> owningPackages(const QStringList &paths)
{
    QStringList asked;
    for (const QString &path : paths)
        asked << path << QFileInfo(path).canonicalFilePath();
    asked.removeAll(QString());
    asked.removeDuplicates();
    QProcess process;
    process.start(QStringLiteral("dpkg-query"), QStringList { QStringLiteral("-S") } + asked);
    process.waitForFinished(600'000); // a path no package owns makes the status 1: read anyway
    QHash<QString, QString> owners;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        const qsizetype split = line.indexOf(QStringLiteral(": /"));
        const QString packages = line.left(split);
        if (split <= 0 || packages.contains(u','))
            continue;
        owners.insert(line.mid(split + 2).trimmed(), packages.section(u':', 0, 0));
    }
    QHash<QString, QString> result;
    for (const QString &path : paths) {
        const QString owner = owners.value(path, owners.value(QFileInfo(path).canonicalFilePath()));
        if (!owner.isEmpty())
            result.insert(path, owner);
    }
    return result;
}

/// The installed versions of the packages, asked in one call (a process per package costs more
/// than the whole query): package to version. A package dpkg does not know is left out.
QHash<QString, QString> packageVersions(const QStringList &packages)
{
    QHash<QString, QString> versions;
    if (packages.isEmpty())
        return versions;
    QProcess process;
    process.start(QStringLiteral("dpkg-query"),
        QStringList { QStringLiteral("-W"), QStringLiteral("-f=${Package}\t${Version}\n") } + packages);
    process.waitForFinished(600'000); // an unknown package makes the status 1: read anyway
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        // A package installed for two architectures is listed twice: the first line holds.
        if (fields.size() == 2 && !versions.contains(fields[0]))
            versions.insert(fields[0], fields[1]);
    }
    return versions;
}

Row packageRow(const QString &package, const QString &version)
{
    Row row;
    row.version = version;
    QFile copyright(QStringLiteral("/usr/share/doc/%1/copyright").arg(package));
    // At most 8 MiB, asked as the file's own size: a read of the full cap would set aside 8 MiB
    // for every file.
    constexpr qint64 cap = 8 * 1024 * 1024;
    const QByteArray text = copyright.open(QIODevice::ReadOnly)
        ? copyright.read(std::min(copyright.size(), cap))
        : QByteArray();
    row.text = qvn::CopyrightFile::parse(text).rowText();
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        { QStringLiteral("program"), QStringLiteral("A program or plugin whose libraries to list."),
            QStringLiteral("elf") },
        { QStringLiteral("file"), QStringLiteral("A bundled file (font, header) to list."),
            QStringLiteral("path") },
        { QStringLiteral("out"), QStringLiteral("Where to write the list."), QStringLiteral("json") },
    });
    parser.process(application);
    QTextStream err(stderr);
    if (!parser.isSet(QStringLiteral("out"))) {
        err << "qvn-licences: --out is required\n";
        return 2;
    }

    QMap<QString, QString> files; // file name -> path
    for (const QString &program : parser.values(QStringLiteral("program"))) {
        // Without `ldd` (or with a program it cannot read) the list is shorter, never the build
        // broken: the screen shows what could be found.
        const auto closure = linkClosure(program);
        if (closure)
            files.insert(*closure);
        else
            err << "qvn-licences: cannot list the libraries of " << program << "; they are left out\n";
    }
    for (const QString &path : parser.values(QStringLiteral("file")))
        files.insert(QFileInfo(path).fileName(), path);

    const QHash<QString, QString> owners = owningPackages(files.values());
    QStringList packages = owners.values();
    packages.removeDuplicates();
    const QHash<QString, QString> versions = packageVersions(packages);
    QMap<QString, Row> rows; // by name
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString package = owners.value(*it);
        const QString name = package.isEmpty() ? it.key() : package;
        if (!rows.contains(name))
            rows.insert(name,
                package.isEmpty() ? Row { {}, QStringLiteral("Unknown licence."), {} }
                                  : packageRow(package, versions.value(package)));
        rows[name].files.append(it.key());
    }

    QJsonArray list;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        list.append(QJsonObject {
            { QStringLiteral("name"), it.key() },
            { QStringLiteral("version"), it->version },
            { QStringLiteral("text"), it->text },
            { QStringLiteral("files"), QJsonArray::fromStringList(it->files) },
        });
    }
    QSaveFile out(parser.value(QStringLiteral("out")));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(list).toJson()) < 0 || !out.commit()) {
        err << "qvn-licences: cannot write " << out.fileName() << "\n";
        return 1;
    }
    return 0;
}
