// SPDX-License-Identifier: MIT
#include "socials/rules/groupportraitrules.h"

#include <QStringList>
#include <array>

namespace qvn::groupportrait {

quint32 hash(const QString &id)
{
    quint64 h = 7;
    for (const char32_t scalar : id.toUcs4())
        h = (quint64(scalar) + 31 * h) & 0x7fffffffULL;
    return quint32(h);
}

Split split(const QString &id)
{
    const quint32 h = hash(id);
    return { 0.45 + double(h % 30) / 100, 0.55 + double((h / 30) % 30) / 100 };
}

namespace {

/// Whether the code point ending just before `at` is a letter or digit (a surrogate pair
/// read whole).
bool wordCharacterBefore(const QString &text, qsizetype at)
{
    if (at <= 0)
        return false;
    const QChar last = text.at(at - 1);
    if (last.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::isLetterOrNumber(QChar::surrogateToUcs4(text.at(at - 2), last));
    // A combining mark belongs to the word it follows.
    return last.isLetterOrNumber() || last.isMark();
}

/// Whether `keyword` starts one of the words of `text`: "lunch" in "Lunches", "math" in
/// "Mathe-Lerngruppe", but not "run" inside "brunch" or "eat" inside "great".
bool beginsAWord(const QString &text, const QString &keyword)
{
    for (qsizetype at = text.indexOf(keyword); at >= 0; at = text.indexOf(keyword, at + 1)) {
        if (!wordCharacterBefore(text, at))
            return true;
    }
    return false;
}

} // namespace

QString symbol(const QString &id, const QString &name, const QString &sportsClub)
{
    if (id == u"solo")
        return QStringLiteral("person.fill");
    struct Row
    {
        const char *symbol;
        QStringList keywords;
    };
    const std::array<Row, 9> rows { {
        { "fork.knife",
            { QStringLiteral("lunch"), QStringLiteral("food"), QStringLiteral("mensa"), QStringLiteral("eat"),
                QStringLiteral("essen"), QStringLiteral("dinner"), QStringLiteral("zn\u00FCni"),
                QStringLiteral("zmittag") } },
        { "cup.and.saucer.fill",
            { QStringLiteral("coffee"), QStringLiteral("kaffee"), QStringLiteral("caf\u00E9"),
                QStringLiteral("cafe") } },
        { "function",
            { QStringLiteral("analysis"), QStringLiteral("math"), QStringLiteral("linalg"),
                QStringLiteral("algebra"), QStringLiteral("calculus") } },
        { "book.closed.fill",
            { QStringLiteral("study"), QStringLiteral("exam"), QStringLiteral("lern"),
                QStringLiteral("library"), QStringLiteral("bib"), QStringLiteral("pr\u00FCfung") } },
        { "flask.fill",
            { QStringLiteral("lab"), QStringLiteral("chem"), QStringLiteral("physics"),
                QStringLiteral("physik") } },
        { "chevron.left.forwardslash.chevron.right",
            { QStringLiteral("code"), QStringLiteral("hack"), QStringLiteral("info"),
                QStringLiteral("programming") } },
        { "figure.run",
            { QStringLiteral("sport"), QStringLiteral("gym"), QStringLiteral("run"), sportsClub.toLower(),
                QStringLiteral("climb") } },
        { "music.note",
            { QStringLiteral("music"), QStringLiteral("band"), QStringLiteral("choir"),
                QStringLiteral("chor") } },
        { "party.popper.fill",
            { QStringLiteral("party"), QStringLiteral("beer"), QStringLiteral("bier"),
                QStringLiteral("bar") } },
    } };
    // Composed first, so an accent typed as a separate mark still reads as the keyword's.
    const QString lower = name.normalized(QString::NormalizationForm_C).toLower();
    for (const Row &row : rows) {
        for (const QString &keyword : row.keywords) {
            // An unset sports name is no keyword: the empty text is in every name.
            if (!keyword.isEmpty() && beginsAWord(lower, keyword))
                return QString::fromLatin1(row.symbol);
        }
    }
    static const char *const kFallback[] = { "sparkles", "star.fill", "leaf.fill", "bolt.fill",
        "moon.stars.fill", "flame.fill", "heart.fill", "globe.europe.africa.fill" };
    return QString::fromLatin1(kFallback[hash(id) % 8]);
}

} // namespace qvn::groupportrait
