// SPDX-License-Identifier: MIT
#include "contribute/walk/normalizedroomkey.h"

#include "venue/search/homoglyphs.h"

#include <QStringList>

namespace qvn {

// Reduces a label to a key in three steps: cut at the bracket, fold the letters, drop the
// separators.
QString normalizedRoomKey(const QString &text)
{
    const QStringList pieces = text.split(u'(', Qt::SkipEmptyParts);
    // A leading bracket is skipped, so "(Lab)" gives "Lab)"; "(" alone gives an empty head.
    const QString head = pieces.isEmpty() ? QString() : pieces.first();
    const QString folded = foldHomoglyphs(head);
    QString key;
    key.reserve(folded.size());
    for (const QChar c : folded) {
        if (!c.isSpace() && c != u'-')
            key.append(c);
    }
    return key;
}

} // namespace qvn
