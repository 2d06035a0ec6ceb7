// SPDX-License-Identifier: MIT
#include "navigate/relativeage.h"

#include <QCoreApplication>
#include <QLocale>

namespace qvn {

namespace {

// Picks the largest whole unit that fits the gap between two times and puts the count, in the
// default locale's digits, into a translated phrase.
QString trRelativeAge(const char *text)
{
    return QCoreApplication::translate("RelativeAge", text);
}

} // namespace

QString relativeAgeText(const QDateTime &then, const QDateTime &now)
{
    if (!then.isValid() || !now.isValid())
        return {};
    const qint64 seconds = then.secsTo(now);
    if (seconds < 60)
        return trRelativeAge("just now");
    const QLocale locale;
    if (seconds < 3600)
        return trRelativeAge("%1 min ago").arg(locale.toString(seconds / 60));
    // 7199 s gives 7199 / 3600 = 1, so "1 h ago"; 86400 s is the first gap counted in days.
    if (seconds < 86400)
        return trRelativeAge("%1 h ago").arg(locale.toString(seconds / 3600));
    return trRelativeAge("%1 d ago").arg(locale.toString(seconds / 86400));
}

} // namespace qvn
