// SPDX-License-Identifier: MIT
#pragma once

#include "food/foodsessionmodel.h"

#include <QString>

namespace qvn {

class AppModel;

/// What the lunch screens work with, installed once before any QML loads (the program: the
/// kit's feedback, the wall clock and `LocationService::current`; tests and shots: recorded
/// feedback and a manual clock). A `FoodSessionModel` made by QML takes `model` from here and
/// starts lunches for `app`; the deck screen takes its clock, feedback, random source (the
/// stamps' tilt) and credit line from here, too. Nothing of it is owned: each service must
/// outlive every screen made while it is installed. Main thread only.
struct FoodScreenServices
{
    AppModel *app = nullptr; ///< none: a start does nothing
    FoodSessionModel::Services model; ///< the model's clock, feedback, position and shuffle
    /// The line under the deck; empty: `AppConfig::current().dishPhotoCredit`.
    QString dishPhotoCredit;

    /// The services every later screen and model uses (copied); null removes them. A screen or
    /// model keeps what it found when it was made.
    static void install(const FoodScreenServices *services);
    /// What is installed now, or null.
    [[nodiscard]] static const FoodScreenServices *installed();
};

} // namespace qvn
