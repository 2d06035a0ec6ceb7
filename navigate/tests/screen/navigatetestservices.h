// SPDX-License-Identifier: MIT
// The navigate screen's services as screen tests give them: the whole app of a `ScreenTestEnv`
// (dev server, demo user, replayed walk, manual clock, recorded feedback, scripted speech), the
// sample campus's own configuration, a venue store caching into a temporary folder and room
// photos from the dev server's room-information stub. Used by the navigate screen's tests and
// by the shell's, whose navigate tab is the real screen.
#pragma once

#include "core/appconfig.h"
#include "core/appmodel.h"
#include "navigate/navigatescreen.h"
#include "navigate/roomphotostore.h"
#include "tools/devserver/devserverthread.h"
#include "tools/screentest/screentestenv.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QTemporaryDir>
#include <memory>

namespace qvn::testing {

/// The services for `env`, without friends' positions and with the location stack's own
/// application state; callers change what their tests need, then put them on the QML engine
/// (`QmlServices::put`). The room photo store belongs to `owner`. Call before QML loads; `env`
/// outlives the screens.
inline NavigateScreen::Services navigateTestServices(ScreenTestEnv &env, QObject *owner)
{
    NavigateScreen::Services services;
    services.app = &env.app();
    services.location = env.location().service().get();
    services.feedback = &env.feedback();
    services.clock = &env.clock();
    services.speech = &env.speech();
    const QString campus = ScreenTestEnv::campusDir();
    // The sample campus's own configuration: its first building and its point, the campus
    // centre and the example room.
    const AppConfig config
        = AppConfig::make({}, AppConfig::readConfigKeys(campus + QStringLiteral("/app-config.ini"), {}));
    services.defaultBuildingCode = config.defaultBuildingCode;
    services.defaultBuildingPoint = config.defaultBuildingPoint;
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
    QUrl photoBase = env.server().baseURL();
    photoBase.setPath(QStringLiteral("/roominfo"));
    services.roomPhotos = new RoomPhotoStore(photoBase, env.clock(), nullptr, owner);
    return services;
}

} // namespace qvn::testing
