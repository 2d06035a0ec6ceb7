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
//   {"cmd":"gps","lon":8.5,"lat":47.3,"accuracy":8}   a satellite fix, stamped now, with the
//                                                     positioning layer's "outdoors"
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
//   {"cmd":"type","text":"hg1"}                       types into the search field and lets the
//                                                     search run ("settle":false only types)
//   {"cmd":"submit"}                                  the return key (waits up to 2 s)
//   {"cmd":"pick","hit":0}                            picks a shown hit
//   {"cmd":"routeTo","title":"..", ...}               directions (destination's fields as above);
//                                                     waits for the route or the start picking
//   {"cmd":"startFrom","from":"myLocation"|"mapCentre"|"change"}
//   {"cmd":"cancelWait"}                              the locating state's cancel control
//   {"cmd":"clear"}                                   clears the route
//   {"cmd":"stepFree","on":true}                      the step-free setting (re-plans)
//   {"cmd":"vertical","value":"any"|"stairs"|"lift"}  the shown route's stairs-or-lift choice
//   {"cmd":"saveVertical"}                            makes that choice the default
//   {"cmd":"canteens"}                                loads the food mode's canteens
//   {"cmd":"study","sort":"best"|"leastBusy"|"closest","freeForHours":2,"load":true}
//                                                     the study list's order and filter; "load"
//                                                     builds it for the focused building first
//   {"cmd":"report","action":"open"|"avoid"|"cancel"|"send"}
//   | {"cmd":"report","action":"pickAt","lon":..,"lat":..} | {..."action":"reason","reason":"locked_door"}
//   | {..."action":"note","text":".."} | {..."action":"here"}
//                                                     the route problem report ("here": the
//                                                     guidance's one-tap report at the user's
//                                                     place on the route; "send" waits for the
//                                                     re-plan around a spot avoided for the user)
//   {"cmd":"avoidRefresh","force":true}               fetches the avoided spots
//   {"cmd":"occupancyPublish","building":"HG","room":"QHV.HG.1.03","band":"full"}
//                                                     the dev server's occupancy switch: the
//                                                     building's records with the room's band
//                                                     changed, published on "occupancy:<code>";
//                                                     waits (real time) for the model's reload
//                                                     over the relay (its subscription comes
//                                                     with the study list's load)
//   {"cmd":"guide","do":"start"|"next"|"reroute"|"recenter"|"orientation"|"check"|"end"}
//                                                     guidance: the Start, Next step, Reroute,
//                                                     recentre and orientation buttons, the
//                                                     screen's position check, closing
//   {"cmd":"replay","trace":"walk.ndjson","seconds":80}
//   | {"cmd":"replay","campusTrace":"traces/beacons-HG.ndjson"}
//                                                     plays a fix trace (guidance/fixtrace.h;
//                                                     campus walk traces read too) on the clock
// replay: "trace" is a path, relative ones from the script's folder; "campusTrace" is relative
// to the campus folder. The first fix is played now, each next one after the time between the
// two (so the clock moves by the trace's span); "seconds" plays only the fixes within that many
// seconds of the first (default: all). An indoor fix (a level id) is a beacon position on that
// level, its building named by the level id ("QHV.HG.1" -> "HG"); an outdoor fix is a
// satellite fix; a fix's heading is a compass reading. Positions get no jitter: the trace is
// taken as the estimate. A trace that is missing or does not read is a bad line. While guidance
// runs, the replay is its screen: it runs the 5 s position check on the clock, and before the
// state line it prints one line {"line","cmd":"replay","guide":{…},"clock"} for each fix or
// check that changed the guidance step, state, instruction or notice.
// After each command one JSON line: "line", "cmd", the model's state ("building", "level",
// "zoom", "indoorZoom", "liveTrack", "followState", "locateIcon", "headingUp", "selection",
// "mode", "toast", "floorStack", "query", "searching", "results" (count and the first five: type, id,
// title, subtitle), "pickingStart", "locating", "route" (to, from, startLevel, via "phone" or
// "server", distance in metres, legs' kind and level), "routeLoading", "routeError", "pending",
// "stepFree", "vertical"), "guide" (null without guidance, else what its banner shows: "s"
// metres along the route, "step", "state", "follow", "instruction" as written, "spoken" as
// announced ("In 20 m, Turn left"), "remainingS", "notice" (the position notice while the Next
// step button shows, else null), "levelChange" (the phrase for a lift or stairs ahead),
// "rerouting", "rerouteError", "offRouteReroutes"), "clock" (seconds since the runner started), the scene's
// "me", "follow" and "camera", "friends" (the model's visible friends: "id", "at" [lon, lat], "level"), and
// "feedback": the haptics and announcements since the previous line. After replay also "replay": "fixes"
// played and "levels", the floors the map showed after each fix, each once in the order first shown.
// After canteens "canteens" (count, first five: id, name, open, image; error), after study "study"
// (sort, freeForHours, all, shown, first eight: id, band, free label, metres), after report
// "report" (sheet, picking, quick, scope, error, spot: edges, level; "sent" after send), after
// avoidRefresh "avoid" (edges, refreshS), after occupancyPublish "occupancy" (building,
// delivered: subscribers the message reached, reloads: changes of the model's occupancy, room,
// band: the room's band in the model, null when it has none).
//
// Friends are the demo friends (sharing/demofriendlocations.h): the signed-in user's friends walk
// the campus folder's traces/friend-<n>.ndjson on the script's clock from the runner's start.

#include "core/types/navlonlat.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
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
class DemoFriendLocations;
struct PositionEstimate;
struct TraceFix;

namespace testing {
class FakeLocationManager;
class FakePositionSource;
} // namespace testing

class NavScript
{
public:
    /// Where relative paths are resolved: a script's replays and the campus folder (the demo
    /// friends' walks, "campusTrace").
    struct Folders
    {
        QString cache;
        QString script;
        QString campus;
    };

    /// `api` must be signed in (the friends list is loaded here); `clock` drives everything (a
    /// `ManualClock` for virtual time) and must outlive this runner.
    NavScript(APIClient &api, Clock &clock, bool virtualClock, const Folders &folders);
    ~NavScript();

    /// Runs one command; false with `error` set for an unknown command or bad arguments.
    bool run(const QJsonObject &command, QString *error);
    /// The state line after a command.
    [[nodiscard]] QJsonObject state() const;
    /// The scene's snapshot bytes (the map engines' format).
    [[nodiscard]] QByteArray sceneSnapshot() const;
    [[nodiscard]] NavigateModel &model() const { return *m_model; }
    /// The guidance lines of the last command (a replay's), oldest first; clears them.
    QList<QJsonObject> takeGuideLines();

private:
    bool waitFor(double seconds);
    /// Lets time pass (in small virtual steps, or real time) until `done` or `maxSeconds`.
    void settleUntil(const std::function<bool()> &done, double maxSeconds);
    /// Until no route request and no wait for a start position runs (at most 4 s).
    void settleRoute();
    bool replay(const QJsonObject &command, QString *error);
    bool runReport(const QJsonObject &command, QString *error);
    bool occupancyPublish(const QJsonObject &command, QString *error);
    /// Runs the event loop on real time (the virtual clock stands still) until `done` or `ms`.
    void waitReal(const std::function<bool()> &done, int ms);
    bool guide(const QString &action, QString *error);
    /// `waitFor` in pieces that run the guidance screen's 5 s position check on time.
    bool waitWithGuideChecks(double seconds);
    /// Keeps a guidance line when step, state, instruction or notice changed.
    void noteGuideLine();
    void playFix(const TraceFix &fix);
    void setBeaconPosition(const PositionEstimate &estimate);
    /// Degrees (WGS 84), accuracy radius in metres.
    void setSatelliteFix(double lon, double lat, double accuracy);
    /// Degrees clockwise from north.
    void setHeading(double degrees);

    APIClient &m_api;
    Clock &m_clock;
    bool m_virtual;
    Folders m_folders;
    double m_startedAt; ///< the clock's time when the runner was made
    mutable QJsonObject m_extra; ///< added to the next state line (a replay's summary)
    static constexpr double kGuideCheckS = 5; ///< the guidance screen's position check
    static constexpr int kRelayWaitMs = 10000; ///< real time for the relay's subscribe and message
    double m_nextGuideCheck = 0;
    QJsonObject m_lastGuideLine; ///< the last guidance line kept, without its moving parts
    QList<QJsonObject> m_guideLines;
    std::shared_ptr<DemoFriendLocations> m_friends;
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
