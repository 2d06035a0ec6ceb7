// SPDX-License-Identifier: MIT
// The navigate screen's services as screen tests install them: the whole app of a
// `ScreenTestEnv` (dev server, demo user, replayed walk, manual clock, recorded feedback), the
// sample campus's own configuration and a venue store caching into a temporary folder. Used by
// the navigate screen's tests and by the shell's, whose navigate tab is the real screen.
#pragma once

#include "core/appconfig.h"
#include "core/appmodel.h"
#include "navigate/navigatescreen.h"
#include "tools/screentest/screentestenv.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QTemporaryDir>
#include <memory>

namespace qvn::testing {

/// Installs the navigate screen's services for every screen made afterwards. `friends` and
/// `applicationState` may be null (no friends' positions; the location stack's own state).
/// Call once per test program, before QML loads; `env` outlives the screens.
inline void installNavigateScreen(
    ScreenTestEnv &env, FriendLocationSource *friends = nullptr, ApplicationState *applicationState = nullptr)
{
    NavigateScreen::Services services;
    services.app = &env.app();
    services.location = env.location().service().get();
    services.feedback = &env.feedback();
    services.clock = &env.clock();
    services.friends = friends;
    services.speech = &env.speech();
    services.applicationState = applicationState;
    const QString campus = ScreenTestEnv::campusDir();
    // The sample campus's own configuration: its first building, centre and example room.
    const AppConfig config
        = AppConfig::make({}, AppConfig::readConfigKeys(campus + QStringLiteral("/app-config.ini"), {}));
    services.defaultBuildingCode = config.defaultBuildingCode;
    services.campusCentre = config.campusCentre;
    services.sampleRoomCode = config.sampleRoomCode;
    static QTemporaryDir cacheDir;
    const QString cache = cacheDir.path();
    services.venue = [&env, campus, cache] {
        auto store = std::make_unique<VenueStore>(env.api(), env.settings());
        store->setCacheDirectory(cache);
        store->setFootprintsFile(campus + QStringLiteral("/venue/qhv-footprints.json"));
        return store;
    };
    NavigateScreen::install(&services);
}

} // namespace qvn::testing
