// SPDX-License-Identifier: MIT
#include "contribute/records/contributesummary.h"

#include <cmath>

namespace qvn {

namespace {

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
                reason = byReason ? reasonText(byReason) : reasonText(item.member("text"));
            }
            if (reason)
                summary.rejected.append(*reason);
        }
    }
    summary.coverageDelta = numberOf(json.firstMember({ "coverage_delta", "coverage_delta_pct" }));
    summary.message = textOf(json.firstMember({ "message", "text" }));
    if (!summary.message)
        summary.message = textOf(answer.member("message"));
    return summary;
}

QString ContributeSummary::headline() const
{
    if (message && !usablePct && !newM)
        return *message;
    QStringList parts;
    if (usablePct) {
        const double p = *usablePct <= 1 ? *usablePct * 100 : *usablePct;
        if (const auto shown = roundedWhole(p)) {
            const char *word = p >= 80 ? "Great walk" : p >= 50 ? "Good walk" : "Thanks";
            parts.append(QLatin1StringView(word) + QStringLiteral(": ") + QString::number(*shown)
                + QStringLiteral(" % usable"));
        }
    }
    const std::optional<qint64> newShown = newM && *newM > 0 ? roundedWhole(*newM) : std::nullopt;
    if (newM && *newM > 0) {
        if (newShown)
            parts.append(QString::number(*newShown) + QStringLiteral(" m of new corridor"));
    } else if (labelledM && *labelledM > 0) {
        if (const auto shown = roundedWhole(*labelledM))
            parts.append(QString::number(*shown) + QStringLiteral(" m labelled"));
    }
    QString text = parts.join(QStringLiteral(", "));
    if (!text.isEmpty())
        text += u'.';
    if (!rejected.isEmpty()) {
        const qsizetype count = rejected.size();
        text += u' ' + QString::number(count) + QStringLiteral(" stretch")
            + (count == 1 ? QString() : QStringLiteral("es")) + QStringLiteral(" skipped: ")
            + rejected.mid(0, 2).join(QStringLiteral("; "));
    }
    if (!text.isEmpty())
        return text;
    if (message)
        return *message;
    return QStringLiteral("Thanks! Your walk is being processed.");
}

} // namespace qvn
