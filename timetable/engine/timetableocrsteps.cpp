// SPDX-License-Identifier: MIT
#include "timetable/engine/timetableocrsteps.h"

#include "timetable/engine/usercharacters.h"
#include "venue/search/homoglyphs.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace qvn::timetable::TimetableOCR {

namespace {

// Provides the geometric steps that turn raw recogniser lines into a header row, an hour axis and
// weekday columns. place comes first: it drops unusable lines and flips the vertical axis, and the
// later steps rely on its finite, clamped numbers. findHeaderRow and findHourAxis then each try
// every candidate label as an anchor and keep the largest group aligned with it. makeColumns needs
// the headers together with a left limit that the caller takes from the hour axis. The only shared
// state is the word table and the compiled expressions, both built on first use.
double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Carries the line height beside the header, since rowAround scales its vertical tolerance by it.
struct HeaderCandidate
{
    Header header;
    double height = 0;
};

QList<HeaderCandidate> headerCandidates(const QList<Placed> &lines)
{
    QList<HeaderCandidate> candidates;
    const QHash<QString, int> &words = weekdayWords();
    for (const Placed &line : lines) {
        // The limit keeps out long lines that merely begin with a weekday word. "Donnerstag 12."
        // has exactly 14 characters and still passes.
        if (userLength(line.text) > 14)
            continue;
        const QString folded = foldHomoglyphs(line.text);
        QString first;
        // Takes the first word only: leading separators are skipped and the next one ends it, so
        // "Mo, 12." is looked up by its "Mo" part alone.
        for (const QChar c : folded) {
            if (c == u' ' || c == u',' || c == QChar(0x00A0)) {
                if (!first.isEmpty())
                    break;
                continue;
            }
            first.append(c);
        }
        const auto found = words.constFind(lettersOnly(first));
        if (found == words.cend() || first.isEmpty())
            continue;
        candidates.append({ Header { *found, line.midX, line.top, line.key }, line.height });
    }
    return candidates;
}

QList<Header> rowAround(const HeaderCandidate &anchor, const QList<HeaderCandidate> &candidates)
{
    // Labels of one row may differ in top by one and a half text heights, but never by less than
    // 0.008: height 0.02 gives 0.03, while height 0.004 would give 0.006 and is raised to 0.008.
    const double reach = std::max(1.5 * anchor.height, 0.008);
    QList<Header> row;
    for (const HeaderCandidate &candidate : candidates) {
        if (std::abs(candidate.header.top - anchor.header.top) > reach)
            continue;
        auto same = std::find_if(
            row.begin(), row.end(), [&](const Header &h) { return h.weekday == candidate.header.weekday; });
        if (same == row.end())
            row.append(candidate.header);
        else if (candidate.header.midX < same->midX)
            *same = candidate.header; // the leftmost label of a weekday wins
    }
    // Candidates arrive in the recogniser's order, and findHeaderRow compares neighbours, so the
    // row must run left to right.
    std::stable_sort(
        row.begin(), row.end(), [](const Header &a, const Header &b) { return a.midX < b.midX; });
    return row;
}

// Compiled once and reused for each line. The Unicode option lets \d match the same decimal digits
// as the isDigit test in hourLabelValue.
const QList<QRegularExpression> &hourLabelExpressions()
{
    static const QList<QRegularExpression> expressions = [] {
        QList<QRegularExpression> list;
        for (const QString &pattern : hourLabelPatterns())
            list.append(QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption));
        return list;
    }();
    return expressions;
}

// Least-squares line of hour over the vertical centre of the labels. Hours 8, 9 and 10 at 0.20,
// 0.25 and 0.30 have means 0.25 and 9, sxx 0.005 and sxy 0.1, which gives slope 20 and intercept
// 4.
std::optional<HourFit> fitHours(const QList<std::pair<Placed, int>> &members)
{
    // Keeps the first label of each hour, because a repeated hour would fail the strictly rising
    // test below.
    QList<std::pair<Placed, int>> unique;
    for (const auto &member : members) {
        const bool seen = std::any_of(
            unique.cbegin(), unique.cend(), [&](const auto &u) { return u.second == member.second; });
        if (!seen)
            unique.append(member);
    }
    std::stable_sort(
        unique.begin(), unique.end(), [](const auto &a, const auto &b) { return a.first.top < b.first.top; });
    if (unique.size() < 3)
        return std::nullopt;
    // Hours have to rise down the page. One misread label out of order discards the fit, while
    // findHourAxis still returns the labels.
    for (qsizetype i = 1; i < unique.size(); ++i) {
        if (unique[i].second <= unique[i - 1].second)
            return std::nullopt;
    }
    double meanY = 0, meanH = 0;
    for (const auto &[line, hour] : unique) {
        meanY += (line.top + line.bottom) / 2;
        meanH += hour;
    }
    meanY /= double(unique.size());
    meanH /= double(unique.size());
    double sxx = 0, sxy = 0;
    for (const auto &[line, hour] : unique) {
        const double dy = (line.top + line.bottom) / 2 - meanY;
        sxx += dy * dy;
        sxy += dy * (hour - meanH);
    }
    // Labels at practically the same height give no direction, and the division below would blow
    // up.
    if (sxx <= 1e-9)
        return std::nullopt;
    const double slope = sxy / sxx;
    // Slope 1 would stretch one hour over the whole image height, and slope 200 would squeeze it
    // into 0.005 of it. The negated form rejects NaN as well.
    if (!(slope > 1 && slope < 200))
        return std::nullopt;
    int minHour = unique.front().second, maxHour = unique.front().second;
    for (const auto &member : unique) {
        minHour = std::min(minHour, member.second);
        maxHour = std::max(maxHour, member.second);
    }
    return HourFit { meanH - slope * meanY, slope, minHour, maxHour };
}

} // namespace

const QHash<QString, int> &weekdayWords()
{
    // Lookups use text that went through foldHomoglyphs and lettersOnly, so a new key must be
    // written in the form those two produce or it will not match.
    static const QHash<QString, int> words = {
        { QStringLiteral("MONTAG"), 1 },
        { QStringLiteral("MON"), 1 },
        { QStringLiteral("MO"), 1 },
        { QStringLiteral("DIENSTAG"), 2 },
        { QStringLiteral("DIE"), 2 },
        { QStringLiteral("DI"), 2 },
        { QStringLiteral("TUE"), 2 },
        { QStringLiteral("TU"), 2 },
        { QStringLiteral("MITTWOCH"), 3 },
        { QStringLiteral("MIT"), 3 },
        { QStringLiteral("MI"), 3 },
        { QStringLiteral("WED"), 3 },
        { QStringLiteral("WE"), 3 },
        { QStringLiteral("DONNERSTAG"), 4 },
        { QStringLiteral("DON"), 4 },
        { QStringLiteral("DO"), 4 },
        { QStringLiteral("THU"), 4 },
        { QStringLiteral("TH"), 4 },
        { QStringLiteral("FREITAG"), 5 },
        { QStringLiteral("FRE"), 5 },
        { QStringLiteral("FR"), 5 },
        { QStringLiteral("FRI"), 5 },
        { QStringLiteral("SAMSTAG"), 6 },
        { QStringLiteral("SAM"), 6 },
        { QStringLiteral("SA"), 6 },
        { QStringLiteral("SAT"), 6 },
        { QStringLiteral("SONNTAG"), 7 },
        { QStringLiteral("SON"), 7 },
        { QStringLiteral("SO"), 7 },
        { QStringLiteral("SUN"), 7 },
        { QStringLiteral("SU"), 7 },
    };
    return words;
}

// hourLabelValue reads the hour from the first capture group, so each pattern must keep it there.
// The anchors make the whole text match: "8-10" gives 8, but "8 Analysis" is no label.
QStringList hourLabelPatterns()
{
    return { QStringLiteral("^(\\d{1,2})$"), QStringLiteral("^(\\d{1,2})[:.]\\d{2}$"),
        QStringLiteral("^(\\d{1,2})-\\d{1,2}$") };
}

std::optional<Placed> place(const Line &line, int index)
{
    const QRectF &box = line.box;
    // Outside data: a NaN would survive every comparison below and round into an integer hour.
    if (!std::isfinite(line.confidence) || !std::isfinite(box.x()) || !std::isfinite(box.y())
        || !std::isfinite(box.width()) || !std::isfinite(box.height()))
        return std::nullopt;
    const QString text = line.text.trimmed();
    if (text.isEmpty() || line.confidence < 0.25)
        return std::nullopt;
    // Clamp each edge to the image; a negative size is a box given from its other corner.
    const double x0 = clamp01(std::min(box.x(), box.x() + box.width()));
    const double x1 = clamp01(std::max(box.x(), box.x() + box.width()));
    const double y0 = clamp01(std::min(box.y(), box.y() + box.height()));
    const double y1 = clamp01(std::max(box.y(), box.y() + box.height()));
    // The centre and height come from the clamped edges, so they describe the part inside the
    // image. A box wholly outside collapses onto the edge, and its line is still kept.
    Placed placed;
    placed.text = text;
    placed.confidence = line.confidence;
    placed.minX = x0;
    placed.maxX = x1;
    placed.midX = (x0 + x1) / 2;
    // The box has its origin at the lower left, so its upper edge y1 becomes the top: y 0.70 with
    // height 0.05 gives top 0.25 and bottom 0.30.
    placed.top = 1 - y1;
    placed.bottom = 1 - y0;
    placed.height = y1 - y0;
    // The index is unique per line, so analyze can skip one label without losing another line of
    // the same text.
    placed.key = QString::number(index);
    return placed;
}

QList<Header> findHeaderRow(const QList<Placed> &lines)
{
    const QList<HeaderCandidate> candidates = headerCandidates(lines);
    QList<Header> best;
    for (const HeaderCandidate &anchor : candidates) {
        QList<Header> row = rowAround(anchor, candidates);
        const double bestTop = best.isEmpty() ? 1.0 : best.front().top;
        // A row contains at least its own anchor, so the first one replaces the empty best. On
        // equal size the anchor's top is compared with that of the leftmost label in the best row.
        if (row.size() > best.size() || (row.size() == best.size() && anchor.header.top < bestTop))
            best = std::move(row);
    }
    // Weekdays out of order mean that the labels are no grid header. The result is then empty, and
    // smaller rows are not tried.
    for (qsizetype i = 1; i < best.size(); ++i) {
        if (best[i].weekday <= best[i - 1].weekday)
            return {};
    }
    return best;
}

std::optional<int> hourLabelValue(const QString &text)
{
    // Every pattern starts with a digit; words end here without folding.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    QString folded;
    // Spaces go first so that "8 Uhr" becomes "8UHR", then "8", and fits the bare number pattern.
    for (const QChar c : foldHomoglyphs(text)) {
        if (!c.isSpace())
            folded.append(c);
    }
    if (folded.endsWith(QStringLiteral("UHR")))
        folded.chop(3);
    if (folded.endsWith(u'H'))
        folded.chop(1);
    for (const QRegularExpression &expression : hourLabelExpressions()) {
        if (!expression.isValid())
            continue;
        const QRegularExpressionMatch match = expression.match(folded);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const int hour = match.captured(1).toInt(&ok);
        if (!ok)
            continue;
        // The first pattern that yields a number decides: "24:00" gives 24 and ends without a
        // value.
        if (hour >= 6 && hour <= 23)
            return hour;
        return std::nullopt;
    }
    return std::nullopt;
}

HourAxis findHourAxis(const QList<Placed> &lines)
{
    QList<std::pair<Placed, int>> candidates;
    for (const Placed &line : lines) {
        if (const std::optional<int> hour = hourLabelValue(line.text))
            candidates.append({ line, *hour });
    }
    if (candidates.size() < 3)
        return {};
    QList<qsizetype> best;
    // Times printed inside the cells are candidates too. The largest group within 0.03 of an
    // anchor's centre wins, and on a tie the one further left, where the hour column is expected.
    for (const auto &candidate : candidates) {
        const Placed &anchor = candidate.first;
        const double firstMidX = best.isEmpty() ? 1.0 : candidates[best.front()].first.midX;
        // Count before collecting: most anchors lose, and collecting is the costly part.
        const auto inColumn = [&](const auto &c) { return std::abs(c.first.midX - anchor.midX) <= 0.03; };
        const qsizetype size = std::count_if(candidates.cbegin(), candidates.cend(), inColumn);
        if (size < best.size() || (size == best.size() && !(anchor.midX < firstMidX)))
            continue;
        best.clear();
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            if (inColumn(candidates[i]))
                best.append(i);
        }
    }
    if (best.size() < 3)
        return {};
    HourAxis axis;
    QList<std::pair<Placed, int>> members;
    for (const qsizetype i : best) {
        // Repeated hours stay among the labels so that analyze skips those lines as well; only the
        // fit removes duplicates.
        axis.labels.append(candidates[i].first);
        members.append(candidates[i]);
    }
    axis.fit = fitHours(members);
    return axis;
}

QList<Column> makeColumns(const QList<Header> &headers, double leftLimit)
{
    if (headers.isEmpty())
        return {};
    // A single header gives no pitch to predict from, so it yields just its own column.
    if (headers.size() == 1)
        return { Column { headers.front().weekday, headers.front().midX } };
    QList<Header> sorted = headers;
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const Header &a, const Header &b) { return a.midX < b.midX; });
    QList<double> pitches;
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        // Dividing by the weekday distance allows for unread headers: Monday at 0.20 and Wednesday
        // at 0.50 give a pitch of 0.15.
        const int days = sorted[i].weekday - sorted[i - 1].weekday;
        if (days > 0)
            pitches.append((sorted[i].midX - sorted[i - 1].midX) / days);
    }
    std::sort(pitches.begin(), pitches.end());
    QList<Column> columns;
    // The median keeps one misplaced header from skewing the grid, and a pitch of 0.02 or less is
    // too narrow to predict from.
    if (!pitches.isEmpty() && pitches[pitches.size() / 2] > 0.02) {
        const double median = pitches[pitches.size() / 2];
        for (int day = 1; day <= 7; ++day) {
            // Counts from the leftmost header: with Monday at 0.20 and pitch 0.15, Tuesday falls
            // at 0.35 and Saturday at 0.95, while Sunday at 1.10 is dropped.
            const double centre = sorted.front().midX + median * (day - sorted.front().weekday);
            if (centre > leftLimit && centre < 1.02)
                columns.append({ day, centre });
        }
        return columns;
    }
    // Without a usable pitch the headers serve as columns where they were read, and no further
    // weekday is predicted.
    for (const Header &header : sorted)
        columns.append({ header.weekday, header.midX });
    return columns;
}

} // namespace qvn::timetable::TimetableOCR
