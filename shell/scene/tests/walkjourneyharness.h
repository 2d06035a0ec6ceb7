// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/contributemapview.h"
#include "contribute/screens/contributescreen.h"
#include "contribute/screens/missionscreenmodel.h"
#include "contribute/upload/chunkuploader.h"
#include "contribute/walk/routewalkarscene.h"
#include "platform/beacons/bluetoothpowerstate.h"
#include "platform/systemsettings/recordingsystemsettings.h"
#include "ui/systemprefs.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QQmlEngine;

namespace qvn::testing {

class ScreenTestEnv;

/// "Improve accuracy" wired into the tab shell of the shell's screen tests as the program wires
/// it with `--ar synthetic`, on the test app: the app model, settings, recorded feedback and
/// manual clock of the env; sensor recorders on the env's replayed sensors (which grant the
/// location permission when asked) with the radio on; a chunk uploader of its own on the clock;
/// and a synthetic camera with world tracking that stands on each walk the screen's controller
/// plans (a detour included). Unlike the program's camera it moves only when a test walks it
/// (`walkCamera` along the walk, `walkToDoor` and `walkBackToRoute` to a stop's door and back),
/// so a test knows where it stands at each tap. The walk pairs each confirmed stop's map point,
/// its door, with where the camera stands, so a test confirms a stop at its door. QML sees it
/// as `walkHarness`.
///
/// Made once the QML engine exists, before any screen; it puts the walk map's and the guided
/// walk's services on the engine. One per program; main thread.
class WalkJourneyHarness : public QObject
{
    Q_OBJECT

public:
    WalkJourneyHarness(ScreenTestEnv &env, QQmlEngine &engine);
    ~WalkJourneyHarness() override;

    /// Walks the camera `metres` on along the walk of `screen`'s controller at 1.2 m/s, the
    /// app's clock and the replayed sensors with it, each step's camera frame taken in.
    Q_INVOKABLE void walkCamera(qvn::ContributeScreen *screen, double metres);
    /// Steps from the route up to the door of the stop walked to (its map point), where a
    /// walker confirms it, at 1.2 m/s like `walkCamera`; the camera keeps looking along the route.
    Q_INVOKABLE void walkToDoor(qvn::ContributeScreen *screen);
    /// Steps from wherever the walker stands aside back onto the route.
    Q_INVOKABLE void walkBackToRoute(qvn::ContributeScreen *screen);
    /// Metres from the walker to the stop walked to, by the walk's own count.
    Q_INVOKABLE double metresToStop(qvn::ContributeScreen *screen) const;
    /// Whether the camera reads door plates (read under the tracker's lock).
    Q_INVOKABLE bool readsPlates(qvn::ContributeScreen *screen) const;
    /// The dev server's walks planned so far; forgets them and what walks sent before.
    Q_INVOKABLE void resetServer();
    /// The blocked passages the dev server was told of, as "reason: note", in order.
    Q_INVOKABLE QStringList blockedReports() const;
    /// The "status" of every finish the dev server was sent, over all walk sessions, sorted.
    Q_INVOKABLE QStringList finishStatuses() const;

private:
    void stepAside(qvn::ContributeScreen *screen, RoutePoint offset);
    void takeStep(qvn::ContributeScreen *screen);

    ScreenTestEnv &m_env;
    QTemporaryDir m_folder;
    ChunkUploader m_uploader;
    std::shared_ptr<BluetoothPowerState> m_radio = std::make_shared<BluetoothPowerState>();
    RecordingSystemSettings m_systemSettings;
    RouteWalkArScene m_camera;
    ContributeScreen::Services m_services;
    SystemPrefs m_prefs { nullptr };
    ContributeMapView::Services m_mapServices;
    MissionScreenModel::Services m_missionServices;
};

} // namespace qvn::testing
