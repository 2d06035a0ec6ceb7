// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/friendlocation.h"

#include <QList>

namespace qvn {

class NavigateModel;

/// Friends on the navigate map: which shared positions are fresh enough to show (a fix at
/// most 900 s old by `friendFixAge`, so one dated more than 120 s ahead never counts) and the
/// framing when the friends mode opens. Nothing is stored: visibility is worked out on every
/// call, on the model's clock. Part of `NavigateModel`, which owns it; main thread.
class NavFriends
{
public:
    explicit NavFriends(NavigateModel &model)
        : m(model)
    {
    }

    /// Visible friends ordered by user id (the source's map has no order of its own); none
    /// without an app model or a friend source.
    [[nodiscard]] QList<FriendLocation> visibleFriends() const;
    /// Frames the visible friends and the own position; with no friend visible the camera
    /// stays.
    void frameVisibleFriends();

private:
    NavigateModel &m;
};

} // namespace qvn
