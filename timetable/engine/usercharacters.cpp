// SPDX-License-Identifier: MIT
#include "timetable/engine/usercharacters.h"

#include "venue/search/searchtext.h"

#include <QList>
#include <QStringView>
#include <algorithm>

namespace qvn::timetable {

namespace {

// Takes a whole code point, since one half of a surrogate pair would never pass as a letter.
bool isLetter(char32_t scalar)
{
    return QChar::isLetter(scalar);
}

} // namespace

qsizetype userLength(const QString &text)
{
    return graphemeCount(text);
}

// Only a cluster's first code point decides: "e" with a combining accent counts once, and "a1"
// gives one.
qsizetype userLetterCount(const QString &text)
{
    const std::vector<QString> clusters = graphemes(text);
    return std::count_if(clusters.cbegin(), clusters.cend(),
        [](const QString &cluster) { return !cluster.isEmpty() && isLetter(cluster.toUcs4().front()); });
}

QString lettersOnly(const QString &text)
{
    QString out;
    // Decoding first joins surrogate pairs, so a letter such as "𝐂" is tested and copied whole.
    for (const char32_t scalar : QStringView(text).toUcs4()) {
        if (isLetter(scalar))
            out.append(QString::fromUcs4(&scalar, 1));
    }
    return out;
}

bool onlyLetters(const QString &text)
{
    const QList<uint> scalars = QStringView(text).toUcs4();
    // std::all_of holds for an empty range, hence the separate check.
    return !scalars.isEmpty()
        && std::all_of(scalars.cbegin(), scalars.cend(), [](uint scalar) { return isLetter(scalar); });
}

} // namespace qvn::timetable
