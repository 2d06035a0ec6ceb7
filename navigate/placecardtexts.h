// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/placerecords.h"
#include "navigate/navstudyroom.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// The texts, pills and pictures of the browse lists' place cards, their study filter chips
/// and their empty states. Words go through `tr` (context "PlaceCardTexts"; counted ones pick
/// their plural form there: "1 hour", "2 hours"), numbers are written in the default locale's
/// form. Functions over values; QtCore only; any thread.

/// The kit's pill kinds, in the order of the QML `StatusPill.Kind` enum.
enum class NavPillKind { neutral = 0, tint = 1, green = 2, amber = 3, red = 4 };

struct NavPill
{
    QString text;
    NavPillKind kind = NavPillKind::neutral;
    QString symbol; ///< empty: none
    friend bool operator==(const NavPill &, const NavPill &) = default;
};

/// A study card's occupancy pill from the band word, compared exactly: "empty" Free and
/// "quiet" Free spots (green), "busy" Busy (amber), "full" Full (red), else Unknown (neutral);
/// no symbol.
[[nodiscard]] NavPill occupancyPill(const QString &band);
/// The detail sheet's band pill: Empty, Quiet (green), Busy (amber), Full (red) with their
/// symbols, else "Occupancy unknown" (neutral).
[[nodiscard]] NavPill bandPill(const QString &band);
/// A canteen card's pill: "Open" green, "Closed" red, none while the state is unknown.
[[nodiscard]] std::optional<NavPill> canteenPill(std::optional<bool> openNow);

/// True when there are canteens and every one says it is closed (unknown counts as open).
[[nodiscard]] bool allCanteensClosed(const QList<CanteenDTO> &canteens);
/// "<building> · <opening hours>", those present.
[[nodiscard]] QString canteenSubtitle(const CanteenDTO &canteen);
/// The canteen's own photo, else the dish picture of `images` under its id; absent or empty:
/// none. The text is as given (the caller resolves it to an address).
[[nodiscard]] std::optional<QString> canteenImagePath(
    const CanteenDTO &canteen, const QHash<QString, QString> &images);

/// "Best match", "Least busy", "Closest".
[[nodiscard]] QString studySortDisplayName(StudySort sort);
/// "Sort by: Closest".
[[nodiscard]] QString studySortSpokenLabel(StudySort sort);
/// "Free for: any" below 1 hour, else "Free for 2 h+".
[[nodiscard]] QString freeForChipText(int hours);
/// "Free for at least: any time", "…: 1 hour", "…: 3 hours".
[[nodiscard]] QString freeForSpokenLabel(int hours);
/// A row of the free-for menu: "Any time", "At least 1 hour", "At least 3 hours".
[[nodiscard]] QString freeForOptionText(int hours);
/// "No study place is free for 2 h or more right now."
[[nodiscard]] QString studyFilteredEmptyMessage(int hours);

/// The study card's title: the code, else the name, else "Study place".
[[nodiscard]] QString studyCardTitle(const NavFeature &feature);
/// "Floor <level name> · <n> seats" ("1 seat"), or "Library" / "Study room" without a usable
/// seat count (none or negative).
[[nodiscard]] QString studyCardSubtitle(const NavFeature &feature, const QString &levelName);
/// Up to two parts joined with " · ": the free-time label at `asOf` (only with a minimum of
/// 1 hour or more; campus time, as the list's filter reads it) and the distance text.
[[nodiscard]] QString studyCardMeta(const NavStudyRoom &room, int freeForHours, const QDateTime &asOf);
/// "books.vertical.fill" for a library, else "studentdesk".
[[nodiscard]] QString studyCardSymbol(const NavFeature &feature);

} // namespace qvn
