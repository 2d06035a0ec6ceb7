// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTranslator>

namespace qvn {

/// For tests: stands in for a translation of one context's texts, each of which comes back in
/// brackets ("[Placed HG 1]"), so a text that reached the user without asking the translator
/// shows plainly (a counted text's "%n" is filled in by the caller as usual). Install it with
/// `QCoreApplication::installTranslator` for the texts under test, and remove it afterwards.
class BracketingTranslator final : public QTranslator
{
public:
    explicit BracketingTranslator(const char *context)
        : m_context(context)
    {
    }

    [[nodiscard]] QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, m_context) != 0)
            return {};
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }
    [[nodiscard]] bool isEmpty() const override { return false; }

private:
    const char *m_context;
};

} // namespace qvn
