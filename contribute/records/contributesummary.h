// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/cjson.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qvn {

/// How useful a finished walk was: the server's answer to the finish request.
struct ContributeSummary
{
    std::optional<double> usablePct; ///< a fraction up to 1, else a percentage
    std::optional<double> newM; ///< metres of newly covered corridor
    std::optional<double> labelledM;
    QStringList rejected; ///< reasons for skipped stretches
    std::optional<double> coverageDelta;
    std::optional<QString> message;

    /// Always a summary: the members of "summary" when the answer has one, else of the answer
    /// itself; missing values are none.
    [[nodiscard]] static ContributeSummary fromJson(const CJSON &json);
    /// The one-line result ("Great walk: 87 % usable, 42 m of new corridor."). A value that is
    /// not finite leaves its part out.
    [[nodiscard]] QString headline() const;

    friend bool operator==(const ContributeSummary &, const ContributeSummary &) = default;
};

/// Rounds halves away from zero; none when `value` is not finite or the result lies beyond
/// the signed 64-bit range.
[[nodiscard]] std::optional<qint64> roundedWhole(double value);

} // namespace qvn
