// SPDX-License-Identifier: MIT
#include "ui/pathdata.h"

#include <QTextBoundaryFinder>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace qvn {

namespace {

// The C locale for strtod_l, so the number syntax never depends on the process locale.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// State carried from one character to the next: characters collect in `token`, flush() turns the
// token into a number, and apply() spends the collected numbers on the pending command. Call
// flush() before apply(), or the last number would be missing from its command.
struct Parser
{
    PathDataResult result;
    QChar command; // null: no pending command
    QList<double> numbers;
    QString token;

    void flush()
    {
        // Runs of separators, as in "1, 2", end up here with no token and count nothing as
        // dropped.
        if (token.isEmpty())
            return;
        bool ok = false;
        double value = 0;
        // Only ASCII can spell a number; a leading blank is refused as strtod would skip it.
        bool ascii = true;
        for (QChar c : token)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii && !token.front().isSpace()) {
            const QByteArray bytes = token.toLatin1();
            char *end = nullptr;
            value = strtod_l(bytes.constData(), &end, cLocale());
            // strtod_l stops at the first character it cannot use, so the end pointer must reach
            // the last byte: "10-5" stops after "10" and is dropped whole. Overflow gives
            // infinity, which isfinite refuses.
            ok = end == bytes.constData() + bytes.size() && std::isfinite(value)
                && std::fabs(value) < 1e128; // QPainterPath refuses larger coordinates
        }
        if (ok)
            numbers.append(value);
        else
            ++result.droppedTokens;
        token.clear();
    }

    void apply()
    {
        QPainterPath &path = result.path;
        const qsizetype n = numbers.size();
        // Numbers before the first command or after a "Z" have nothing to draw.
        if (command.isNull()) {
            result.ignoredNumbers += int(n);
        } else if (command == u'M') {
            if (n < 2) {
                result.ignoredNumbers += int(n);
            } else {
                path.moveTo(numbers[0], numbers[1]);
                // "M0 0 1 1 2" moves to (0, 0), draws a line to (1, 1) and leaves i = 4 with n =
                // 5, so one number is ignored.
                qsizetype i = 2;
                for (; i + 1 < n; i += 2)
                    path.lineTo(numbers[i], numbers[i + 1]);
                result.ignoredNumbers += int(n - i);
            }
        } else if (command == u'L') {
            qsizetype i = 0;
            for (; i + 1 < n; i += 2)
                path.lineTo(numbers[i], numbers[i + 1]);
            result.ignoredNumbers += int(n - i);
        } else if (command == u'C') {
            qsizetype i = 0;
            // Needs a full group of six: with eight numbers one curve is drawn and two are
            // ignored.
            for (; i + 5 < n; i += 6)
                path.cubicTo(numbers[i], numbers[i + 1], numbers[i + 2], numbers[i + 3], numbers[i + 4],
                    numbers[i + 5]);
            result.ignoredNumbers += int(n - i);
        } else if (command == u'Z') {
            path.closeSubpath();
            result.ignoredNumbers += int(n);
        }
        numbers.clear();
        // Without this reset, numbers after a "Z" would close the path again at the next apply()
        // instead of being ignored.
        command = QChar();
    }
};

// The size test keeps a letter with a combining mark from acting as a command; it joins the token
// instead.
bool isCommand(QStringView cluster)
{
    return cluster.size() == 1
        && (cluster[0] == u'M' || cluster[0] == u'L' || cluster[0] == u'C' || cluster[0] == u'Z');
}

bool isSeparator(QStringView cluster)
{
    return cluster.size() == 1
        && (cluster[0] == u',' || cluster[0] == u' ' || cluster[0] == u'\n' || cluster[0] == u'\t');
}

} // namespace

PathDataResult parsePathDataChecked(const QString &data)
{
    Parser p;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, data);
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = finder.toNextBoundary();
        // The finder returns -1 when it has no boundary left; taking the rest keeps `start`
        // advancing, so the loop ends.
        if (end <= start) // no further boundary: the rest is one cluster
            end = data.size();
        const QStringView cluster = QStringView(data).mid(start, end - start);
        if (isCommand(cluster)) {
            // A new command letter is what completes the previous one, so its last number and its
            // drawing come before `command` is overwritten. "Z" takes no numbers and is applied at
            // once.
            p.flush();
            p.apply();
            p.command = cluster[0];
            if (cluster[0] == u'Z')
                p.apply();
        } else if (isSeparator(cluster)) {
            p.flush();
        } else {
            p.token.append(cluster);
        }
        start = end;
    }
    // The end of the text completes the last token and command, as no letter follows to do it.
    p.flush();
    p.apply();
    return p.result;
}

QPainterPath parsePathData(const QString &data)
{
    return parsePathDataChecked(data).path;
}

} // namespace qvn
