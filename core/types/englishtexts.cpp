// SPDX-License-Identifier: MIT
#include "core/types/englishtexts.h"

#include <QCoreApplication>

namespace qvn {

// Picks the singular or plural wording of English texts from markers in the text itself, both as a
// Qt translator and through a direct call.
QString EnglishTexts::translate(const char *, const char *sourceText, const char *, int n) const
{
    if (n < 0 || !sourceText)
        return {}; // not a counted text: no translation, Qt keeps the source
    return pluralForm(QString::fromUtf8(sourceText), n);
}

QString EnglishTexts::counted(const char *context, const char *text, int count)
{
    // If the lookup already resolved the markers, this second pass finds none left; if it returned
    // the source text, they are resolved here.
    return pluralForm(QCoreApplication::translate(context, text, nullptr, count), count);
}

QString EnglishTexts::pluralForm(const QString &text, int count)
{
    // Only 1 is singular, so 0 takes the plural.
    const bool one = count == 1;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'(', i);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u')', open);
        // Without a complete bracket pair ahead, the rest is copied as it stands.
        if (close < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const QStringView inside = QStringView(text).mid(open + 1, close - open - 1);
        const qsizetype bar = inside.indexOf(u'|');
        // "(is|are)" gives "is" for 1 and "are" for 3; "friend(s)" gives "friend" and "friends".
        if (bar >= 0)
            out += one ? inside.left(bar) : inside.mid(bar + 1);
        else if (inside == u"s")
            out += one ? QStringView() : inside;
        else
            out += QStringView(text).mid(open, close - open + 1); // a bracket of the text itself
        i = close + 1;
    }
    return out;
}

} // namespace qvn
