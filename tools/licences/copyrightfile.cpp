// SPDX-License-Identifier: MIT
#include "tools/licences/copyrightfile.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

namespace qvn {

namespace {

/// One paragraph of a DEP-5 file: field names (lower case) to their values, continuation
/// lines joined with "\n".
using Paragraph = QHash<QString, QString>;

QList<Paragraph> paragraphs(const QString &text)
{
    QList<Paragraph> result;
    Paragraph current;
    QString field;
    const auto flush = [&] {
        if (!current.isEmpty())
            result.append(current);
        current.clear();
        field.clear();
    };
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed().isEmpty()) {
            flush();
        } else if (line.front().isSpace()) {
            if (!field.isEmpty()) {
                const QString more = line.trimmed();
                current[field] += u'\n' + (more == u"." ? QString() : more);
            }
        } else if (const qsizetype colon = line.indexOf(u':'); colon > 0) {
            field = line.left(colon).trimmed().toLower();
            current.insert(field, line.mid(colon + 1).trimmed());
        }
    }
    flush();
    return result;
}

/// The holder of one copyright line: without "Copyright", "(C)", "©" and the years before it.
QString holderOf(QString line)
{
    static const QRegularExpression lead(
        QStringLiteral(R"(^(?:\s|copyright\b:?|\(c\)|©|[0-9]{4}(?:\s*[-–]\s*[0-9]{2,4})?[,;]?|,|by\b)+)"),
        QRegularExpression::CaseInsensitiveOption);
    line.remove(lead);
    line = line.trimmed();
    while (line.endsWith(u'.') || line.endsWith(u','))
        line.chop(1);
    return line.trimmed();
}

void addHolders(QStringList &holders, const QStringList &lines)
{
    for (const QString &line : lines) {
        if (holders.size() >= CopyrightFile::kMaxHolders)
            return;
        const QString holder = holderOf(line);
        if (!holder.isEmpty() && !holders.contains(holder))
            holders.append(holder);
    }
}

} // namespace

CopyrightFile CopyrightFile::parse(const QByteArray &text)
{
    CopyrightFile file;
    const QList<Paragraph> parts = paragraphs(QString::fromUtf8(text).remove(u'\r'));
    const bool dep5 = !parts.isEmpty() && parts.first().contains(QStringLiteral("format"))
        && !parts.first().contains(QStringLiteral("files"));
    if (dep5) {
        file.machineReadable = true;
        // The paragraph for the package as a whole; else the first one about files.
        static const QRegularExpression space(QStringLiteral("\\s+"));
        const Paragraph *whole = nullptr;
        for (const Paragraph &part : parts) {
            const QStringList patterns = part.value(QStringLiteral("files")).split(space, Qt::SkipEmptyParts);
            if (patterns.isEmpty())
                continue;
            if (patterns.contains(QStringLiteral("*"))) {
                whole = &part;
                break;
            }
            if (!whole)
                whole = &part;
        }
        const Paragraph header = parts.first();
        const QString licence = whole && whole->contains(QStringLiteral("license"))
            ? whole->value(QStringLiteral("license"))
            : header.value(QStringLiteral("license"));
        file.licence = licence.section(u'\n', 0, 0).trimmed();
        const QString copyright
            = whole ? whole->value(QStringLiteral("copyright")) : header.value(QStringLiteral("copyright"));
        addHolders(file.holders, copyright.split(u'\n', Qt::SkipEmptyParts));
        return file;
    }
    // A free-form file: its copyright lines name the holders; the licence is prose.
    // Only lines that name a year or a copyright sign: "Copyright notice and this permission…"
    // or a heading "COPYRIGHT STATEMENTS…" name nobody.
    static const QRegularExpression copyrightLine(
        QStringLiteral(
            R"(^\s*(?:copyright\b\s*:?\s*(?:\(c\)|©)?\s*[0-9]{4}|copyright\s*(?:\(c\)|©)|(?:\(c\)|©)\s*[0-9]{4}))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(text).split(u'\n')) {
        if (copyrightLine.match(line).hasMatch())
            lines << line;
    }
    addHolders(file.holders, lines);
    return file;
}

QString CopyrightFile::rowText() const
{
    QString text = licence.isEmpty() ? QStringLiteral("Unknown licence") : licence;
    if (!holders.isEmpty()) {
        QStringList marked;
        for (const QString &holder : holders)
            marked << QStringLiteral("\u00A9 ") + holder;
        text += QStringLiteral(" \u2014 ") + marked.join(QStringLiteral(", "));
    }
    return text + u'.';
}

} // namespace qvn
