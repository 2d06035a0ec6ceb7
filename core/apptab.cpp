// SPDX-License-Identifier: MIT
#include "core/apptab.h"

namespace qvn {

QString appTabText(AppTab tab)
{
    switch (tab) {
    case AppTab::socials:
        return QStringLiteral("socials");
    case AppTab::schedule:
        return QStringLiteral("schedule");
    // Leaves the switch for the final return, so a value outside the enum also gives "navigate".
    case AppTab::navigate:
        break;
    }
    return QStringLiteral("navigate");
}

std::optional<AppTab> appTabFromText(const QString &text)
{
    // Searches through appTabText(), so a new tab must join this list too.
    for (AppTab tab : { AppTab::socials, AppTab::navigate, AppTab::schedule }) {
        if (appTabText(tab) == text)
            return tab;
    }
    return std::nullopt;
}

} // namespace qvn

#include "moc_apptab.cpp"
