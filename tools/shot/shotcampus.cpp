// SPDX-License-Identifier: MIT
#include "tools/shot/shotcampus.h"

#include "core/appconfig.h"
#include "core/appmodel.h"
#include "platform/appstate/manualapplicationstate.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/screentest/manualfriendfixes.h"
#include "tools/screentest/screentestenv.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QFileInfo>

namespace qvn::shot {

// Checks that the sample campus is there and builds the navigate screen's services on it. The
// checks run from the outside in (build folder variable, campus folder, configuration file) and
// the first that fails gives the message. navigateServices() reads that same configuration file
// without checking it again, so a caller should ask missingCampus() first.
QString missingCampus()
{
    if (qEnvironmentVariable("QVN_BUILD_DIR").isEmpty())
        return QStringLiteral("QVN_BUILD_DIR is not set (set it to a build folder with the sample campus)");
    const QString campus = testing::ScreenTestEnv::campusDir();
    if (!QFileInfo(campus).isDir())
        return QStringLiteral("no sample campus in %1 (build the target qvn_campus_sample there)")
            .arg(campus);
    if (!QFileInfo::exists(campus + QStringLiteral("/app-config.ini")))
        return QStringLiteral("the sample campus in %1 is incomplete: app-config.ini is missing (build the "
                              "target qvn_campus_sample again)")
            .arg(campus);
    return {};
}

// Mostly hands out pointers into env and to the caller's objects; nothing is copied or owned,
// apart from the values read from the configuration.
NavigateScreen::Services navigateServices(testing::ScreenTestEnv &env, ManualApplicationState &appState,
    testing::ManualFriendFixes &friends, const QString &venueCacheDir)
{
    NavigateScreen::Services services;
    services.app = &env.app();
    services.location = env.location().service().get();
    services.feedback = &env.feedback();
    services.clock = &env.clock();
    services.speech = &env.speech();
    services.applicationState = &appState;
    services.friends = &friends;
    const QString campus = testing::ScreenTestEnv::campusDir();
    const AppConfig config
        = AppConfig::make({}, AppConfig::readConfigKeys(campus + QStringLiteral("/app-config.ini"), {}));
    services.defaultBuildingCode = config.defaultBuildingCode;
    services.defaultBuildingPoint = config.defaultBuildingPoint;
    services.campusCentre = config.campusCentre;
    services.sampleRoomCode = config.sampleRoomCode;
    // The map tiles come from the dev server itself, under "/tiles" of its base address.
    services.tileBaseURL = QUrl(env.server().baseURL().toString() + QStringLiteral("/tiles"));
    {
        // The canteens near the user are the campus's own, not the server's built-in set.
        dev::DevState &state = env.server().server().state();
        // The server's state is shared, so it is changed under its mutex; the enclosing block
        // releases the lock before the rest goes on.
        QMutexLocker lock(&state.mutex);
        (void)state.lunch.useMenuFrom(campus);
    }
    // A factory, not a store: each call makes a new VenueStore that the caller owns. The two paths
    // are captured by value, but env by reference, so env has to be alive at every call.
    services.venue = [&env, campus, venueCacheDir] {
        auto store = std::make_unique<VenueStore>(env.api(), env.settings());
        store->setCacheDirectory(venueCacheDir);
        store->setFootprintsFile(campus + QStringLiteral("/venue/qhv-footprints.json"));
        return store;
    };
    return services;
}

} // namespace qvn::shot
