// SPDX-License-Identifier: MIT
#include "venue/search/homoglyphs.h"

#include "venue/search/searchtext.h"

#include <QHash>
#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace qvn {

namespace {

const QHash<char16_t, char16_t> &lookAlikes()
{
    // Function-local static: initialised exactly once, thread-safe, never changed.
    static const QHash<char16_t, char16_t> table = {
        { 0x0410, u'A' },
        { 0x0412, u'B' },
        { 0x0415, u'E' },
        { 0x041A, u'K' },
        { 0x041C, u'M' },
        { 0x041D, u'H' },
        { 0x041E, u'O' },
        { 0x0420, u'P' },
        { 0x0421, u'C' },
        { 0x0422, u'T' },
        { 0x0423, u'Y' },
        { 0x0425, u'X' },
        { 0x0406, u'I' },
        { 0x0408, u'J' },
        { 0x0405, u'S' },
        { 0x0391, u'A' },
        { 0x0392, u'B' },
        { 0x0395, u'E' },
        { 0x0396, u'Z' },
        { 0x0397, u'H' },
        { 0x0399, u'I' },
        { 0x039A, u'K' },
        { 0x039C, u'M' },
        { 0x039D, u'N' },
        { 0x039F, u'O' },
        { 0x03A1, u'P' },
        { 0x03A4, u'T' },
        { 0x03A5, u'Y' },
        { 0x03A7, u'X' },
        { 0x00B7, u'.' },
        { 0x2022, u'.' },
        { 0x2219, u'.' },
        { 0x2013, u'-' },
        { 0x2014, u'-' },
    };
    return table;
}

// The replacement of a character (one grapheme cluster), or 0 when it is not a key. Every key
// is one UTF-16 unit, so a longer cluster (a letter with a combining mark) never matches.
char16_t replacementOf(const QString &character)
{
    if (character.size() != 1)
        return 0;
    return lookAlikes().value(character.at(0).unicode(), 0);
}

bool isSingleScalar(const QString &s, UChar32 *cp)
{
    if (s.isEmpty())
        return false;
    int32_t i = 0;
    const int32_t n = int32_t(s.size());
    U16_NEXT(reinterpret_cast<const UChar *>(s.utf16()), i, n, *cp);
    return i == n;
}

bool isLowerCaseCharacter(const QString &c)
{
    UChar32 cp = 0;
    const bool single = isSingleScalar(c, &cp);
    if (single && u_hasBinaryProperty(cp, UCHAR_LOWERCASE))
        return true;
    const bool cased = (single && u_hasBinaryProperty(cp, UCHAR_CASED)) || upperCaseFull(c) != c;
    return cased && lowerCaseFull(c) == c;
}

} // namespace

QString foldHomoglyphs(const QString &text)
{
    // Plain ASCII (most recognised text) holds no look-alike and upper-cases within ASCII: the
    // grapheme walk, which builds an ICU break iterator, is not needed.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; }))
        return text.toUpper();
    QString out;
    out.reserve(text.size());
    for (const QString &character : graphemes(upperCaseFull(text))) {
        const char16_t r = replacementOf(character);
        if (r != 0)
            out.append(QChar(r));
        else
            out.append(character);
    }
    return out;
}

QString foldHomoglyphsByCharacter(const QString &text)
{
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; }))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QString &character : graphemes(text)) {
        const char16_t r = replacementOf(upperCaseFull(character));
        if (r == 0) {
            out.append(character);
            continue;
        }
        const QChar replacement(r);
        out.append(isLowerCaseCharacter(character) ? replacement.toLower() : replacement);
    }
    return out;
}

} // namespace qvn
