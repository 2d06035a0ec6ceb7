// SPDX-License-Identifier: MIT
#pragma once

// The sample screenshots: one week of the catalogue in the looks a student meets (light and
// dark, German and English weekdays, "08:00" and "8 Uhr" hour labels, a page title above the
// grid, one grid without a header row).

#include "tools/timetableshots/timetableshot.h"

namespace qvn::shots {

struct Sample
{
    QString name; ///< file stem: "light-de", …
    ShotOptions options;
};

[[nodiscard]] inline QList<Sample> samples()
{
    ShotOptions lightGerman;
    ShotOptions darkEnglish;
    darkEnglish.dark = true;
    darkEnglish.german = false;
    darkEnglish.pageTitle = true;
    ShotOptions uhr;
    uhr.uhrLabels = true;
    uhr.showNumbers = true;
    ShotOptions noHeader;
    noHeader.german = false;
    noHeader.headerRow = false;
    return { { QStringLiteral("light-de"), lightGerman }, { QStringLiteral("dark-en-title"), darkEnglish },
        { QStringLiteral("light-de-uhr"), uhr }, { QStringLiteral("light-en-noheader"), noHeader } };
}

/// Slots per sample week and the seed that picks them.
inline constexpr int kSampleSlots = 12;
inline constexpr quint32 kSampleSeed = 7;

} // namespace qvn::shots
