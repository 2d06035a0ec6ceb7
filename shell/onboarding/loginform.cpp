// SPDX-License-Identifier: MIT
#include "shell/onboarding/loginform.h"

#include <QTextBoundaryFinder>

namespace qvn::loginform {

namespace {

// Cleans typed user names, decides whether the login form may be sent and counts visible
// characters, all without state. The two limits tie the first two together: cleaning cuts at the
// upper one, and the submit check tests both.
constexpr qsizetype kMaxUsername = 24;
constexpr qsizetype kMinUsername = 2;

bool allowed(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'_' || u == u'-';
}

} // namespace

QString sanitizeUsername(const QString &text)
{
    QString kept;
    // Every kept character is ASCII, so code units do: a surrogate is never kept.
    for (const QChar c : text.toLower()) {
        if (kept.size() == kMaxUsername)
            break;
        if (allowed(c))
            kept.append(c);
    }
    return kept;
}

bool canSubmitLogin(const QString &username, const QString &password)
{
    return username.size() >= kMinUsername && username.size() <= kMaxUsername && !password.isEmpty();
}

qsizetype perceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // At the end toNextBoundary() gives -1, so an empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace qvn::loginform
