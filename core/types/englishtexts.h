// SPDX-License-Identifier: MIT
#pragma once

#include <QTranslator>

namespace qvn {

/// The app's own language, English, as a translator: the texts are written in English already,
/// so only a text with a count needs it, to pick its plural form. Such a text marks the
/// varying part in brackets: "(s)" is added for every count but one ("%n seat(s)": "1 seat",
/// "2 seats", "0 seats"), and "(one|other)" names both forms ("%n entr(y|ies)"). English has
/// these two forms only: "one" for exactly 1, "other" for every other count.
///
/// The program installs one (`QCoreApplication::installTranslator`) so that counted texts of
/// the screens (`qsTr(text, "", n)`) read right; C++ texts use `counted`, which reads right
/// with or without it. Texts without a count are left to the next translator. Thread-safe
/// (no state).
class EnglishTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    [[nodiscard]] QString translate(const char *context, const char *sourceText,
        const char *disambiguation = nullptr, int n = -1) const override;
    [[nodiscard]] bool isEmpty() const override { return false; }

    /// `text` with its bracketed parts in the form for `count` (the rule above).
    [[nodiscard]] static QString pluralForm(const QString &text, int count);

    /// A counted text a user reads: `QCoreApplication::translate(context, text, nullptr,
    /// count)`, its English plural form picked when no translator did ("%Ln seat(s)", 1 →
    /// "1 seat"; "%Ln" writes the count in the default locale's form).
    [[nodiscard]] static QString counted(const char *context, const char *text, int count);
};

} // namespace qvn
