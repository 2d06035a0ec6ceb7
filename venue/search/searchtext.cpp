// SPDX-License-Identifier: MIT
#include "venue/search/searchtext.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace qvn {

namespace {

// Turns text into the forms that search and room-code matching compare, and cuts it into tokens or
// grapheme clusters. The folds take an ASCII shortcut where they can and otherwise run ICU through
// transform, which handles the output buffer. searchFold is the base step: searchTokens splits its
// UTF-8 bytes into runs, while normalizeCode upper-cases it, filters it and strips padding zeros
// before looksLikeRoomCode counts what is left. No state survives a call.
const UChar *uchars(const QString &s)
{
    return reinterpret_cast<const UChar *>(s.utf16());
}

// Runs one ICU string transformation with the usual preflight-and-retry on buffer overflow.
template <typename Fn> QString transform(const QString &text, Fn fn)
{
    if (text.isEmpty())
        return text;
    // Eight spare units let text that grows a little, such as one "ß" becoming "SS", fit on the
    // first attempt.
    QString out(text.size() + 8, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Reset for each attempt, because ICU functions return at once when handed a code that
        // already signals failure.
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = fn(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU returns the full length it needs, so the second attempt fits. An
            // exact fit leaves no room for a terminator, which ICU reports as a warning, not a
            // failure.
            out.resize(n);
            continue;
        }
        // Any other error gives the input back unchanged, so callers get unfolded text instead of
        // an empty string.
        if (U_FAILURE(err))
            return text;
        out.resize(n);
        return out;
    }
    return text;
}

QString normalize(const QString &text, const UNormalizer2 *norm)
{
    return transform(text, [&](UChar *dst, int32_t cap, UErrorCode *err) {
        return unorm2_normalize(norm, uchars(text), int32_t(text.size()), dst, cap, err);
    });
}

const UNormalizer2 *nfkd()
{
    UErrorCode err = U_ZERO_ERROR;
    return unorm2_getNFKDInstance(&err);
}

const UNormalizer2 *nfd()
{
    UErrorCode err = U_ZERO_ERROR;
    return unorm2_getNFDInstance(&err);
}

const UNormalizer2 *nfc()
{
    UErrorCode err = U_ZERO_ERROR;
    return unorm2_getNFCInstance(&err);
}

// Expects decomposed input: a precomposed "é" has combining class 0 and would pass through with
// its accent.
QString dropCombiningMarks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const auto *s = uchars(text);
    const int32_t n = int32_t(text.size());
    for (int32_t i = 0; i < n;) {
        const int32_t start = i;
        UChar32 c;
        // Moves i past one or two units, so start to i spans a whole surrogate pair.
        U16_NEXT(s, i, n, c);
        if (u_getCombiningClass(c) == 0)
            out.append(QStringView(text).mid(start, i - start));
    }
    return out;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// For ASCII text every fold below is plain ASCII case mapping: no decompositions, no combining
// marks, no special casing. Search text is mostly ASCII, so this skips ICU most of the time.
QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return out;
}

} // namespace

QString upperCaseFull(const QString &text)
{
    if (isAscii(text))
        return asciiUpper(text);
    return transform(text, [&](UChar *dst, int32_t cap, UErrorCode *err) {
        return u_strToUpper(dst, cap, uchars(text), int32_t(text.size()), "", err);
    });
}

QString lowerCaseFull(const QString &text)
{
    if (isAscii(text))
        return asciiLower(text);
    return transform(text, [&](UChar *dst, int32_t cap, UErrorCode *err) {
        return u_strToLower(dst, cap, uchars(text), int32_t(text.size()), "", err);
    });
}

QString searchFold(const QString &text)
{
    if (isAscii(text))
        return asciiLower(text);
    QString lower = lowerCaseFull(text);
    // "ß" has no NFKD decomposition, so it is replaced by hand. Doing this after lower-casing also
    // covers the capital "ẞ".
    lower.replace(QChar(0x00DF), QLatin1String("ss"));
    return dropCombiningMarks(normalize(lower, nfkd()));
}

QString caseDiacriticFold(const QString &text)
{
    if (isAscii(text))
        return asciiLower(text);
    // NFD splits "é" into letter and mark so that the mark can go; NFC then rejoins what the split
    // took apart but the filter kept, such as Hangul syllables.
    return normalize(dropCombiningMarks(normalize(lowerCaseFull(text), nfd())), nfc());
}

std::string normalizeCode(const QString &text)
{
    const QByteArray folded = upperCaseFull(searchFold(text)).toUtf8();
    std::string kept;
    kept.reserve(size_t(folded.size()));
    for (char ch : folded) {
        // The bytes of a non-ASCII character in UTF-8 are all 0x80 or above, so filtering byte by
        // byte cannot leave a piece of one behind.
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.')
            kept.push_back(ch);
    }
    // A zero that starts a number after a letter (or at the start) is padding: "F007" means "F7".
    // "Nearest byte before it that is not 0" is taken from the kept bytes, not from the output.
    std::string out;
    out.reserve(kept.size());
    char lastNonZero = 0; // 0: none yet
    for (size_t i = 0; i < kept.size(); ++i) {
        const char ch = kept[i];
        if (ch == '0') {
            // A zero with no digit after it is the number itself, so "F0" stays and "A00" becomes
            // "A0".
            const bool nextIsDigit = i + 1 < kept.size() && kept[i + 1] >= '0' && kept[i + 1] <= '9';
            // A dot is neither start nor letter, so "AB.F.07" keeps its zero. In "A105" the 1 is
            // the last non-zero byte, which protects the 0.
            const bool afterLetterOrStart = lastNonZero == 0 || (lastNonZero >= 'A' && lastNonZero <= 'Z');
            if (nextIsDigit && afterLetterOrStart)
                continue;
        } else {
            lastNonZero = ch;
        }
        out.push_back(ch);
    }
    return out;
}

bool looksLikeRoomCode(const QString &text)
{
    const std::string code = normalizeCode(text);
    size_t length = 0;
    bool digit = false;
    bool letter = false;
    for (char ch : code) {
        if (ch == '.')
            continue;
        ++length;
        digit = digit || (ch >= '0' && ch <= '9');
        letter = letter || (ch >= 'A' && ch <= 'Z');
    }
    return length >= 3 && length <= 14 && digit && letter;
}

std::vector<std::string> searchTokens(const QString &text)
{
    const QByteArray folded = searchFold(text).toUtf8();
    std::vector<std::string> tokens;
    std::string current;
    // Bytes of letters that did not fold to ASCII end a run just as spaces do.
    for (char ch : folded) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
            current.push_back(ch);
        } else if (!current.empty()) {
            tokens.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next run
            // starts.
            current.clear();
        }
    }
    if (!current.empty())
        tokens.push_back(std::move(current));
    return tokens;
}

std::vector<QString> graphemes(const QString &text)
{
    std::vector<QString> out;
    if (text.isEmpty())
        return out;
    UErrorCode err = U_ZERO_ERROR;
    UBreakIterator *it = ubrk_open(UBRK_CHARACTER, "", uchars(text), int32_t(text.size()), &err);
    if (U_FAILURE(err)) {
        // Without a break iterator fall back to code points.
        for (int32_t i = 0; i < text.size();) {
            const int32_t start = i;
            UChar32 c;
            U16_NEXT(uchars(text), i, int32_t(text.size()), c);
            out.push_back(text.mid(start, i - start));
        }
        return out;
    }
    int32_t start = ubrk_first(it);
    // The end of one cluster is the start of the next, so the pieces cover the text without gaps.
    for (int32_t end = ubrk_next(it); end != UBRK_DONE; start = end, end = ubrk_next(it))
        out.push_back(text.mid(start, end - start));
    ubrk_close(it);
    return out;
}

qsizetype graphemeCount(const QString &text)
{
    if (isAscii(text)) {
        // In ASCII only CR LF forms a cluster of two.
        qsizetype n = text.size();
        // For "a\r\nb" the count starts at 4 and drops to 3.
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i - 1] == u'\r' && text[i] == u'\n')
                --n;
        }
        return n;
    }
    // Short texts decide the code stages; counting through the break iterator keeps
    // "é" written with a combining accent at one character.
    return qsizetype(graphemes(text).size());
}

bool containsDecimalDigit(const QString &text)
{
    const auto *s = uchars(text);
    const int32_t n = int32_t(text.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        // Reads whole code points, so digits outside the BMP, stored as surrogate pairs, are
        // recognised too.
        U16_NEXT(s, i, n, c);
        if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER)
            return true;
    }
    return false;
}

} // namespace qvn
