// SPDX-License-Identifier: MIT
#include "core/types/jsonkeys.h"

#include <QList>

namespace qvn {

// Breaks a word at a capital after a non-capital, or at the last capital of a run when a
// lower-case letter follows it. Digits count as non-capitals, so "a1B" gives "a1_b". Runs lose
// their case for good: "photoURL" becomes "photo_url", which camelCaseKey turns into "photoUrl".
QString snakeCaseKey(QStringView fieldName)
{
    QString out;
    out.reserve(fieldName.size() + 4);
    for (qsizetype i = 0; i < fieldName.size(); ++i) {
        const QChar c = fieldName[i];
        if (c.isUpper()) {
            const bool afterLower = i > 0 && !fieldName[i - 1].isUpper() && fieldName[i - 1] != u'_';
            // "URLValue": the last capital of a run starts the next word.
            const bool endsRun = i > 0 && fieldName[i - 1].isUpper() && i + 1 < fieldName.size()
                && fieldName[i + 1].isLower();
            if (afterLower || endsRun)
                out += u'_';
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

QString camelCaseKey(QStringView wireKey)
{
    if (!wireKey.contains(u'_'))
        return wireKey.toString();
    // Sets aside the outer underscores: "_display_name_" has first = 1 and last = 13, and comes
    // out as "_displayName_".
    qsizetype first = 0;
    while (first < wireKey.size() && wireKey[first] == u'_')
        ++first;
    qsizetype last = wireKey.size();
    while (last > first && wireKey[last - 1] == u'_')
        --last;
    // A key of nothing but underscores has no word to convert.
    if (first >= last)
        return wireKey.toString();

    QString out = wireKey.first(first).toString();
    // Skipping empty parts joins doubled underscores ("a__b" gives "aB") and guarantees each word
    // the one character that first(1) below requires.
    const auto words = wireKey.sliced(first, last - first).split(u'_', Qt::SkipEmptyParts);
    for (qsizetype w = 0; w < words.size(); ++w) {
        if (w == 0) {
            out += words[w];
        } else {
            out += words[w].first(1).toString().toUpper();
            out += words[w].sliced(1).toString().toLower();
        }
    }
    out += wireKey.sliced(last);
    return out;
}

} // namespace qvn
