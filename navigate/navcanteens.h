// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"

#include <QCoroTask>

namespace qvn {

class NavigateModel;

/// Canteens on the map in the food browse mode: loads the campus's canteens and today's dishes
/// side by side, keeps those it can place, open first then nearest, one picture per canteen,
/// and frames the first eight while the food mode is still on. A failed canteen load shows its
/// text and keeps the list; a failed dish load only costs the pictures. Of loads that overlap,
/// the one started last decides. Part of `NavigateModel`, which owns it; main thread.
class NavCanteens
{
public:
    explicit NavCanteens(NavigateModel &model)
        : m(model)
    {
    }

    QCoro::Task<> load();

    /// The campus whose canteens are asked for.
    static constexpr const char *kCampus = "tavrin";
    /// The camera frames at most this many canteens.
    static constexpr int kFramedCanteens = 8;

private:
    NavigateModel &m;
    LatestOnly m_latest;
};

} // namespace qvn
