// SPDX-License-Identifier: MIT
#include "navigate/navsearchhits.h"

#include <QSet>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace qvn::navsearchhits {

namespace {

// Trims and measures search text, joins device and server hits into one list and builds a hit's
// second line. Both trims share one loop and differ only in whether line breaks count as blank.
// Nothing is kept between calls.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

template <typename Trims> QString trimmedBy(const QString &text, Trims trims)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trims(text.at(begin)))
        ++begin;
    while (end > begin && trims(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool keptServerType(const QString &type)
{
    return type == u"course" || type == u"lecturer" || type == u"person" || type == u"group";
}

} // namespace

QString trimSpaces(const QString &text)
{
    // Trimming stops at the first line break, so blanks behind it stay: " \n a" becomes "\n a".
    return trimmedBy(text, [](QChar c) { return c.isSpace() && !isLineBreak(c); });
}

QString trimSpacesAndLineBreaks(const QString &text)
{
    return trimmedBy(text, [](QChar c) { return c.isSpace(); });
}

int perceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and returns -1 past the end, so each positive result closes one
    // cluster and empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QList<SearchHitDTO> merge(const QList<SearchHitDTO> &local, const QList<SearchHitDTO> &server)
{
    QSet<QString> localIds;
    localIds.reserve(local.size());
    for (const SearchHitDTO &hit : local)
        localIds.insert(hit.id);
    QList<SearchHitDTO> result = local;
    int kept = 0;
    for (const SearchHitDTO &hit : server) {
        // Only hits actually appended count towards the cap; skipped ones do not use it up.
        if (kept == kServerHitsKept)
            break;
        if (localIds.contains(hit.id) || !keptServerType(hit.type))
            continue;
        result.append(hit);
        ++kept;
    }
    // With no device hits and only "room" hits from the server, nothing is kept and the server's
    // whole list is returned.
    return result.isEmpty() ? server : result;
}

QString subtitle(const SearchHitDTO &hit, const std::function<QString(const QString &levelId)> &levelName)
{
    if (hit.subtitle && !hit.subtitle->isEmpty())
        return *hit.subtitle;
    QStringList parts;
    if (hit.building)
        parts << *hit.building;
    // Without a name function the raw level id is shown. Building "A" and level name "2" give "A ·
    // Floor 2".
    if (hit.levelId)
        parts << QStringLiteral("Floor ") + (levelName ? levelName(*hit.levelId) : *hit.levelId);
    return parts.join(QStringLiteral(" · "));
}

} // namespace qvn::navsearchhits
