// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "core/types/navlonlat.h"
#include "core/types/searchhitdto.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

class NavigateModel;

/// The navigate tab's search field: the debounced search on every text change (the device's
/// place search, and the server's people, groups, courses and lecturers for texts of two
/// characters or more), the return key, and what a picked hit does. Part of `NavigateModel`,
/// which owns it; main thread.
///
/// Stale answers never write: every text change cancels the pending search's token, and a
/// search that still finishes compares its text with the current one before storing. The
/// return key's wait holds the model weakly and gives up when the text changes. The owner's
/// end cancels every wait, which then returns without touching the model.
class NavSearching
{
public:
    explicit NavSearching(NavigateModel &model)
        : m(model)
    {
    }
    ~NavSearching() { m_lifetime.cancel(); }
    NavSearching(const NavSearching &) = delete;
    NavSearching &operator=(const NavSearching &) = delete;

    /// Restarts the debounced search for the model's current text; a blank text clears the
    /// hits at once.
    void queryDidChange();
    /// One search for `text`: the device's hits, merged with the server's when the app model
    /// exists and the text has two characters or more. Never fails: a failing server part
    /// leaves the device's hits.
    QCoro::Task<QList<SearchHitDTO>> runSearch(QString text);
    /// The return key: the first shown hit, or after waiting up to 1.5 s for the running
    /// search, the first hit of the device alone.
    void submitSearch();
    /// Takes the hit by value: picking clears the list it may come from.
    void selectHit(SearchHitDTO hit);

    /// Quiet typing before a search runs, seconds.
    static constexpr double kDebounceS = 0.18;
    /// Hits asked of the device's search.
    static constexpr int kLocalLimit = 40;
    /// The return key's wait: rounds of this many seconds.
    static constexpr int kSubmitRounds = 15;
    static constexpr double kSubmitRoundS = 0.1;
    /// Camera zoom on a friend picked in the list.
    static constexpr double kFriendZoom = 18.5;
    /// The notices (each follows the hit's title).
    static constexpr const char *kNoLocation = " has no location. Pick a room, building or entrance.";
    static constexpr const char *kNotSharing = " isn't sharing their location with you.";

    /// Ends the debounced search waiting to run; its task resumes inside this call and returns.
    void cancelPendingSearch();

private:
    QCoro::Task<> debounced(QString text, CancelToken token);
    QCoro::Task<> submitAfterSearch(QString text);
    /// Opens the venue's search database when it is not open yet; false when the model went.
    QCoro::Task<bool> openSearch();
    /// The device's hits (the database must have been asked to open).
    QCoro::Task<QList<SearchHitDTO>> localHits(QString text, NavLonLat reference);
    void selectPerson(const SearchHitDTO &hit);
    void selectGroup(const SearchHitDTO &hit);

    NavigateModel &m;
    CancelToken m_lifetime;
    std::optional<CancelToken> m_searchTask; ///< the debounced search waiting to run
};

} // namespace qvn
