// SPDX-License-Identifier: MIT
#include "contribute/records/contributesummary.h"

#include "core/types/englishtexts.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace qvn {

namespace {

// Reads the figures of the finish answer and turns them into one translated line. fromJson gathers
// optional values, and headline() picks a sentence from a table by the walk's grade and by what it
// added, then appends the skipped stretches. A missing or unroundable figure moves the choice to
// another cell, so the markers in the sentence match the values that fill them. reasonText accepts
// only numbers and strings, which leaves objects for its caller to look into.
std::optional<QString> reasonText(const CJSON *value)
{
    if (!value || !(value->asNumber() || value->asString()))
        return std::nullopt;
    return value->stringValue();
}

} // namespace

std::optional<qint64> roundedWhole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return CJSON::truncated(std::round(value));
}

ContributeSummary ContributeSummary::fromJson(const CJSON &answer)
{
    const CJSON *inner = answer.member("summary");
    const CJSON &json = inner ? *inner : answer;
    ContributeSummary summary;
    summary.usablePct = numberOf(json.firstMember({ "usable_pct", "usable" }));
    summary.newM = numberOf(json.firstMember({ "new_m", "new_corridor_m" }));
    summary.labelledM = numberOf(json.member("labelled_m"));
    if (const CJSON *rejected = json.firstMember({ "rejected", "warnings" });
        rejected && rejected->asArray()) {
        for (const CJSON &item : *rejected->asArray()) {
            std::optional<QString> reason = reasonText(&item);
            if (!reason && item.asObject()) {
                const CJSON *byReason = item.member("reason");
                // "text" is tried only when "reason" is absent; a "reason" that is present but
                // unreadable drops the entry.
                reason = byReason ? reasonText(byReason) : reasonText(item.member("text"));
            }
            if (reason)
                summary.rejected.append(*reason);
        }
    }
    summary.coverageDelta = numberOf(json.firstMember({ "coverage_delta", "coverage_delta_pct" }));
    summary.message = textOf(json.firstMember({ "message", "text" }));
    // An inner "summary" without a message can still use the one beside it in the outer answer.
    if (!summary.message)
        summary.message = textOf(answer.member("message"));
    return summary;
}

QString ContributeSummary::headline() const
{
    // labelledM is not tested here, so an answer with only a message and labelled metres shows the
    // message.
    if (message && !usablePct && !newM)
        return *message;
    // Whole sentences for every pairing of the walk's grade with what it added, so that a
    // translation can order and inflect each one freely. Rows: great, good, thanks, no grade;
    // columns: nothing added, new corridor, labelled corridor.
    static constexpr const char *kSentences[4][3] = {
        { QT_TRANSLATE_NOOP("ContributeRecords", "Great walk: %L1 % usable."),
            QT_TRANSLATE_NOOP("ContributeRecords", "Great walk: %L1 % usable, %L2 m of new corridor."),
            QT_TRANSLATE_NOOP("ContributeRecords", "Great walk: %L1 % usable, %L2 m labelled.") },
        { QT_TRANSLATE_NOOP("ContributeRecords", "Good walk: %L1 % usable."),
            QT_TRANSLATE_NOOP("ContributeRecords", "Good walk: %L1 % usable, %L2 m of new corridor."),
            QT_TRANSLATE_NOOP("ContributeRecords", "Good walk: %L1 % usable, %L2 m labelled.") },
        { QT_TRANSLATE_NOOP("ContributeRecords", "Thanks: %L1 % usable."),
            QT_TRANSLATE_NOOP("ContributeRecords", "Thanks: %L1 % usable, %L2 m of new corridor."),
            QT_TRANSLATE_NOOP("ContributeRecords", "Thanks: %L1 % usable, %L2 m labelled.") },
        { nullptr, QT_TRANSLATE_NOOP("ContributeRecords", "%L1 m of new corridor."),
            QT_TRANSLATE_NOOP("ContributeRecords", "%L1 m labelled.") },
    };
    // Row 3 means no grade. Together with column 0 it is the null cell, which leaves the text
    // empty for the fallbacks at the end.
    int grade = 3;
    std::optional<qint64> percent;
    if (usablePct) {
        // Values up to 1 are fractions: 0.87 becomes 87 and 1 becomes 100, while 1.5 stays 1.5
        // percent.
        const double p = *usablePct <= 1 ? *usablePct * 100 : *usablePct;
        percent = roundedWhole(p);
        // The grade uses the unrounded value: 79.6 is shown as 80 but still gets the "Good walk"
        // row.
        if (percent)
            grade = p >= 80 ? 0 : p >= 50 ? 1 : 2;
    }
    int added = 0;
    std::optional<qint64> metres;
    // New corridor takes precedence; labelled metres count only when newM is missing or not above
    // zero.
    if (newM && *newM > 0) {
        metres = roundedWhole(*newM);
        added = metres ? 1 : 0;
    } else if (labelledM && *labelledM > 0) {
        metres = roundedWhole(*labelledM);
        added = metres ? 2 : 0;
    }
    QString text;
    if (const char *sentence = kSentences[grade][added]) {
        text = QCoreApplication::translate("ContributeRecords", sentence);
        // Each arg() fills the lowest marker left, so the percentage must go first. In the row
        // without a grade the metres fill %L1 instead.
        if (percent)
            text = text.arg(*percent);
        if (added != 0)
            text = text.arg(*metres);
    }
    if (!rejected.isEmpty()) {
        // The sentence brings its own full stop; a reason that ends with one does not double it.
        QString reasons = rejected.mid(0, 2).join(QStringLiteral("; "));
        if (reasons.endsWith(u'.'))
            reasons.chop(1);
        // The count covers every rejected stretch although at most two reasons are listed: five
        // rejections give the number 5 and two reasons. It is capped because the plural count is
        // an int.
        const QString skipped = EnglishTexts::counted("ContributeRecords", "%Ln stretch(|es) skipped: %1.",
            int(std::min<qsizetype>(rejected.size(), std::numeric_limits<int>::max())))
                                    .arg(reasons);
        text = text.isEmpty() ? skipped : text + u' ' + skipped;
    }
    if (!text.isEmpty())
        return text;
    // Reached when a figure was present but gave no sentence, for example newM of 0 without a
    // percentage.
    if (message)
        return *message;
    return QCoreApplication::translate("ContributeRecords", "Thanks! Your walk is being processed.");
}

} // namespace qvn
