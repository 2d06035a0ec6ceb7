// SPDX-License-Identifier: MIT
#pragma once

// The script runner of qvn-nav-script: a navigate model wired to a real location service on
// scripted location and position layers, driven one JSON command at a time.
//
// Script format: JSON lines, one object per line with "cmd" and named arguments; empty lines
// and lines starting with "#" are skipped.
//   {"cmd":"start"}                                   start the model (loads the venue)
//   {"cmd":"position","lon":8.5,"lat":47.3,"level":"QHV.HG.1","building":"HG","accuracy":3}
//                                                     a beacon position, stamped now
//   {"cmd":"gps","lon":8.5,"lat":47.3,"accuracy":8}   a satellite fix, stamped now
//   {"cmd":"heading","degrees":90}                    a compass reading
//   {"cmd":"permission","status":"notDetermined"|"denied"|"whenInUse"|"always"}
//   {"cmd":"region","lon":8.5,"lat":47.3,"zoom":17.5} the map moved
//   {"cmd":"tap","room":"id"} | {"cmd":"tap","marker":"id"} | {"cmd":"tap","lon":..,"lat":..}
//   | {"cmd":"tap","floor":"level id"} | {"cmd":"tap","empty":true}
//   {"cmd":"pan"}                                     the user moved the map
//   {"cmd":"locate"}                                  the locate button
//   {"cmd":"backToLive"}
//   {"cmd":"mode","mode":"friends"|"food"|"study"|""}
//   {"cmd":"destination","title":"..","roomCode":"..","roomId":"..","lon":..,"lat":..}
//                                                     completed and focused like a hand-over
//   {"cmd":"theme","dark":true,"marauder":false}      the screen's look
//   {"cmd":"voice","text":".."}                       a voice transcript
//   {"cmd":"advance","seconds":2}                     let time pass (virtual or real)
// After each command one JSON line: "line", "cmd", the model's state ("building", "level",
// "zoom", "indoorZoom", "liveTrack", "followState", "locateIcon", "headingUp", "selection",
// "mode", "toast", "floorStack", "query"), the scene's "me", "follow" and "camera", and
// "feedback": the haptics and announcements since the previous line.

#include "core/types/navlonlat.h"

#include <QJsonObject>
#include <QString>
#include <memory>

namespace qvn {

class APIClient;
class AppModel;
class AppSettings;
class Clock;
class LocationService;
class NavigateModel;
class RealtimeClient;
class RecordingFeedback;

namespace testing {
class FakeLocationManager;
class FakePositionSource;
} // namespace testing

class NavScript
{
public:
    /// `api` must be signed in; `clock` drives everything (a `ManualClock` for virtual time).
    /// `campusCentre` is where the map opens without a position.
    NavScript(APIClient &api, Clock &clock, bool virtualClock, const QString &cacheDir);
    ~NavScript();

    /// Runs one command; false with `error` set for an unknown command or bad arguments.
    bool run(const QJsonObject &command, QString *error);
    /// The state line after a command.
    [[nodiscard]] QJsonObject state() const;
    /// The scene's snapshot bytes (the map engines' format).
    [[nodiscard]] QByteArray sceneSnapshot() const;
    [[nodiscard]] NavigateModel &model() const { return *m_model; }

private:
    bool waitFor(double seconds);

    APIClient &m_api;
    Clock &m_clock;
    bool m_virtual;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<RealtimeClient> m_realtime;
    std::unique_ptr<RecordingFeedback> m_feedback;
    std::unique_ptr<testing::FakeLocationManager> m_manager;
    std::unique_ptr<testing::FakePositionSource> m_provider;
    std::unique_ptr<LocationService> m_location;
    std::unique_ptr<AppModel> m_app;
    std::unique_ptr<NavigateModel> m_model;
};

} // namespace qvn
