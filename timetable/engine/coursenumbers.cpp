// SPDX-License-Identifier: MIT
#include "timetable/engine/coursenumbers.h"

#include "venue/search/homoglyphs.h"

#include <QRegularExpression>
#include <QSet>

namespace qvn::timetable {

namespace {

const QRegularExpression &courseNumberPattern()
{
    // \d and \s with Unicode properties, as the timetables' own tools read them; the look-behind
    // and look-ahead keep longer digit runs and letter runs from giving partial numbers.
    static const QRegularExpression pattern(
        QStringLiteral("(?<!\\d)(\\d{3})[\\s\\-\u2013.]?(\\d{4})[\\s\\-\u2013.]?(\\d{2})\\s?([A-Z]{0,2})(?!["
                       "A-Za-z0-9])"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

QStringList courseNumbers(const QString &text)
{
    const QRegularExpression &pattern = courseNumberPattern();
    if (!pattern.isValid())
        return {};
    const QString folded = foldHomoglyphsByCharacter(text);
    QStringList found;
    QSet<QString> seen;
    auto matches = pattern.globalMatch(folded);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString number
            = match.captured(1) + u'-' + match.captured(2) + u'-' + match.captured(3) + match.captured(4);
        if (!seen.contains(number)) {
            seen.insert(number);
            found.append(number);
        }
    }
    return found;
}

QString courseNumberDigits(const QString &text)
{
    QString digits;
    int kept = 0;
    // Code points, so numeric characters outside the basic plane count as one each.
    for (const char32_t c : text.toUcs4()) {
        if (kept == 9)
            break;
        if (QChar::isNumber(c)) {
            digits += QString::fromUcs4(&c, 1);
            ++kept;
        }
    }
    return digits;
}

} // namespace qvn::timetable
