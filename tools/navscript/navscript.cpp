// SPDX-License-Identifier: MIT
#include "tools/navscript/navscript.h"

#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "core/types/routerecords.h"
#include "guidance/fixtrace.h"
#include "map/mapscene.h"
#include "map/mapscenesnapshot.h"
#include "navigate/guiderules.h"
#include "navigate/navigatemodel.h"
#include "navigate/navstudyroom.h"
#include "navigate/studywindow.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "sharing/demofriendlocations.h"
#include "ui/themestore.h"
#include "venue/location/locationservice.h"
#include "venue/location/testsupport/fakelocationmanager.h"
#include "venue/location/testsupport/fakepositionsource.h"
#include "venue/store/venuestore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <utility>

namespace qvn {

namespace {

/// A server answer's body, or why there is none.
struct ServerAnswer
{
    // Callers test body to tell success from failure: it is null when the request failed, and an
    // answer with no bytes still counts as an answer. The error text is set only when the request
    // threw.
    std::optional<QByteArray> body;
    QString error;
};

// Standard exceptions are turned into text inside the coroutine, so a refused request ends the
// task normally and answerOf gets a value to hand on. The building is taken by value because the
// coroutine needs it after it first suspends. The api pointer is only borrowed and must outlive
// the task.
QCoro::Task<ServerAnswer> occupancyOf(APIClient *api, QString building)
{
    ServerAnswer out;
    try {
        const QMap<QString, QString> query { { QStringLiteral("building"), building } };
        out.body = co_await api->getData(QStringLiteral("/api/occupancy"), query);
    } catch (const std::exception &error) {
        out.error = userText(error);
    }
    co_return out;
}

/// The dev server's switch: replaces the building's records and publishes the change on its
/// real-time channel.
QCoro::Task<ServerAnswer> publishOccupancy(APIClient *api, QJsonObject body)
{
    ServerAnswer out;
    try {
        out.body = co_await api->sendJSON("POST", QStringLiteral("/__dev/occupancy"), body);
    } catch (const std::exception &error) {
        out.error = userText(error);
    }
    co_return out;
}

/// Runs the event loop until the task ends (loads go to the server).
template <typename T> bool finish(QCoro::Task<T> task)
{
    // The callback takes any arguments, so the same template serves tasks with and without a
    // value. The value itself is dropped here: a caller that needs it stores it in a then() of its
    // own first, as answerOf and the destination command do. The result is false when 60 s pass
    // before the task ends.
    bool done = false;
    auto watched = task.then([&done](auto &&...) { done = true; });
    return processUntil([&done] { return done; }, 60000);
}

/// Lets the work a command started run out: queued events, worker threads and the shown
/// floor's plan (loaded over the network), so transcripts do not depend on timing.
void settle(const NavigateModel &m)
{
    // One handled event may post another, so a single pass is not enough. This first round also
    // lets queued work reach the thread pool before busy looks at it; the second round below
    // delivers what the workers posted back.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // The plan is waited for only if the venue has a record of the shown level. Without that last
    // test, a level id the venue does not know would hold every command up to the time limit.
    const auto busy = [&m] {
        return QThreadPool::globalInstance()->activeThreadCount() > 0
            || (m.levelId() && m.levelFeatures().isEmpty() && m.venue().level(*m.levelId()));
    };
    // The limit keeps a plan that never arrives from blocking the script: after 10 s of real time
    // the command goes on with what the model has.
    processUntil([&busy] { return !busy(); }, 10000);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Absent text becomes JSON null, while an empty string stays an empty string, so a transcript
// shows the two apart.
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// Keeps one decimal, so small floating-point differences do not alter a transcript: 12.34 becomes
// 123.4, rounds to 123 and gives 12.3. Infinity and NaN have no JSON number and become null.
QJsonValue rounded(double value)
{
    return std::isfinite(value) ? QJsonValue(std::round(value * 10) / 10) : QJsonValue();
}

// These words go into the transcripts, so changing one changes recorded output. The switch has no
// default, which lets compilers that check enum switches point at a kind added later; a value
// outside the list gives an empty string.
QString stateName(GuideState::Kind kind)
{
    switch (kind) {
    case GuideState::Kind::Guiding:
        return QStringLiteral("guiding");
    case GuideState::Kind::FloorChange:
        return QStringLiteral("floorChange");
    case GuideState::Kind::OffRoute:
        return QStringLiteral("offRoute");
    case GuideState::Kind::Overview:
        return QStringLiteral("overview");
    case GuideState::Kind::Arrived:
        return QStringLiteral("arrived");
    case GuideState::Kind::Ended:
        return QStringLiteral("ended");
    }
    return {};
}

/// What the guidance banner shows, read through the model: progress, step, state, the
/// instruction written and spoken, the time left and the position notice (only while the
/// banner shows it); null without guidance.
QJsonValue guideJson(const NavigateModel &m)
{
    // Everything below is read from the model without changing it, so noteGuideLine and state()
    // can both call this at any time.
    const std::optional<GuideSession> &guide = m.guide();
    if (!guide)
        return QJsonValue();
    const RouteProgress &p = guide->tracker.progress();
    const std::optional<GuideInstruction> instruction = m.currentInstruction();
    QJsonObject o;
    o[QStringLiteral("s")] = rounded(p.s);
    o[QStringLiteral("step")] = p.stepIndex;
    o[QStringLiteral("state")] = stateName(guide->state.kind());
    o[QStringLiteral("follow")] = guide->state.follow();
    o[QStringLiteral("instruction")] = instruction ? QJsonValue(instruction->text) : QJsonValue();
    o[QStringLiteral("spoken")]
        = instruction ? QJsonValue(guiderules::spokenInstruction(*instruction)) : QJsonValue();
    o[QStringLiteral("remainingS")] = rounded(m.guideRemainingTime());
    o[QStringLiteral("notice")]
        = m.guideNeedsManualSteps() ? QJsonValue(m.guidePositionNotice()) : QJsonValue();
    // This key is left out when there is no level change, whereas instruction and notice are
    // written as null. noteGuideLine compares whole objects, so the key's coming or going counts
    // as a change there.
    if (guide->state.levelChange())
        o[QStringLiteral("levelChange")] = m.levelChangePhrase(*guide->state.levelChange());
    o[QStringLiteral("rerouting")] = guide->rerouting;
    o[QStringLiteral("rerouteError")] = optionalText(guide->rerouteError);
    o[QStringLiteral("offRouteReroutes")] = guide->offRouteReroutes;
    return o;
}

// Longitude comes first, as in GeoJSON positions.
QJsonArray point(NavLonLat p)
{
    return { p.lon, p.lat };
}

// A missing key and a value of another type, such as the string "3", both give nullopt rather than
// 0. That lets callers tell a coordinate of 0 from one that was left out.
std::optional<double> number(const QJsonObject &command, const char *key)
{
    const QJsonValue v = command.value(QLatin1String(key));
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

// An empty string counts as present here. Commands that need a non-empty value check for that
// themselves, as occupancyPublish and routeTo do.
std::optional<QString> text(const QJsonObject &command, const char *key)
{
    const QJsonValue v = command.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

// The spelling must match exactly, letter case included. Anything else, an empty name too, gives
// nullopt, which run() turns into an error message.
std::optional<AuthorizationStatus> permission(const QString &name)
{
    if (name == u"notDetermined")
        return AuthorizationStatus::NotDetermined;
    if (name == u"denied")
        return AuthorizationStatus::Denied;
    if (name == u"restricted")
        return AuthorizationStatus::Restricted;
    if (name == u"whenInUse")
        return AuthorizationStatus::AuthorizedWhenInUse;
    if (name == u"always")
        return AuthorizationStatus::AuthorizedAlways;
    return std::nullopt;
}

// Only the title falls back to an empty string; the other fields stay unset, so the model can see
// which were given. The level is read from the key "level". An empty title is refused by routeTo
// but passed on by the destination command.
Destination destinationFrom(const QJsonObject &command)
{
    Destination d;
    d.title = text(command, "title").value_or(QString());
    d.roomCode = text(command, "roomCode");
    d.roomId = text(command, "roomId");
    d.poiId = text(command, "poiId");
    d.levelId = text(command, "level");
    d.building = text(command, "building");
    d.lon = number(command, "lon");
    d.lat = number(command, "lat");
    return d;
}

// The legs keep the order of the route, and the distance is rounded to a whole number, so 123.6 is
// written as 124. The path's points are not written.
QJsonObject routeJson(const NavRouteSession &session)
{
    QJsonArray legs;
    for (const RouteLegDTO &leg : session.route.legs)
        legs.append(QJsonObject {
            { QStringLiteral("kind"), leg.kind }, { QStringLiteral("level"), optionalText(leg.levelId) } });
    return QJsonObject { { QStringLiteral("to"), session.destination.title },
        { QStringLiteral("from"), session.startLabel },
        { QStringLiteral("startLevel"), optionalText(session.startLevel) },
        { QStringLiteral("via"), session.viaServer ? QStringLiteral("server") : QStringLiteral("phone") },
        { QStringLiteral("distance"), std::round(session.route.distanceM) },
        { QStringLiteral("legs"), legs } };
}

/// The building code in a campus level id ("QHV.HG.1" -> "HG"); empty for anything else.
QString buildingOfLevel(const QString &levelId)
{
    // The number of parts decides: "QHV.HG" has two and "QHV.HG.1.2" has four, so both give an
    // empty string.
    const QStringList parts = levelId.split(u'.');
    return parts.size() == 3 ? parts[1] : QString();
}

QJsonArray friendsJson(const QList<FriendLocation> &friends)
{
    QJsonArray out;
    for (const FriendLocation &f : friends)
        out.append(QJsonObject { { QStringLiteral("id"), f.userId },
            { QStringLiteral("at"), point(NavLonLat { f.lon, f.lat }) },
            { QStringLiteral("level"), optionalText(f.levelId) } });
    return out;
}

} // namespace

// The api and the clock are borrowed and must outlive this object. Pass virtualClock as true only
// with a ManualClock, because settleUntil and waitFor then cast the clock without a check. The
// constructor runs the event loop while the friends list loads, so it can take up to a minute to
// return. The start time is kept so that transcripts show seconds since the script began.
NavScript::NavScript(APIClient &api, Clock &clock, bool virtualClock, const Folders &folders)
    : m_api(api)
    , m_clock(clock)
    , m_virtual(virtualClock)
    , m_folders(folders)
    , m_startedAt(clock.now())
{
    const QString cacheDir = folders.cache;
    // The settings file and the venue store's folder both lie under the given cache folder, so
    // runs that share the folder also share what is stored there.
    m_settings = std::make_unique<AppSettings>(cacheDir + QStringLiteral("/settings.ini"));
    // The relay as the app reaches it: the signed-in API client's session, its connection
    // token and address. The connection's pings and retries run on real time (its own clock),
    // as they concern the socket, not the script's story.
    m_realtime = std::make_unique<RealtimeClient>(realtimeHooks(m_api));
    m_feedback = std::make_unique<RecordingFeedback>();
    m_feedback->setScreenReaderRunning(true); // announcements show in the transcript
    m_manager = std::make_unique<testing::FakeLocationManager>();
    m_provider = std::make_unique<testing::FakePositionSource>();
    // The fakes stand in for the device: the provider carries beacon and fused positions, the
    // manager carries satellite fixes, headings and the permission. The location service, the
    // friends and the model all get the script's clock, so moving it on moves them together.
    LocationService::Services ls;
    ls.provider = m_provider.get();
    ls.manager = m_manager.get();
    ls.clock = &m_clock;
    m_location = std::make_unique<LocationService>(ls, LocationService::Config {});
    m_friends = std::make_shared<DemoFriendLocations>(m_clock, folders.campus);
    AppServices services;
    services.friendLocations = m_friends;
    m_app = std::make_unique<AppModel>(m_api, *m_settings, *m_realtime, *m_feedback, services);
    // The friends list decides who walks; a failed load leaves no friends (the model shows none).
    finish(m_app->refreshSocial());
    m_friends->watch(*m_app);
    // The services are passed as raw pointers, so each of these objects must exist before the
    // model is made and stay alive for as long as the model uses it.
    NavigateModel::Services s;
    s.app = m_app.get();
    s.location = m_location.get();
    s.feedback = m_feedback.get();
    s.clock = &m_clock;
    s.friends = &m_app->friendLocations();
    // The model gets a factory and not a finished store. The lambda copies cacheDir, a local that
    // is gone once the constructor returns, but it reaches the api and the settings through this
    // object, which must still exist when the factory is called.
    s.venue = [this, cacheDir] {
        auto store = std::make_unique<VenueStore>(m_api, *m_settings);
        store->setCacheDirectory(cacheDir + QStringLiteral("/venue"));
        return store;
    };
    m_model = std::make_unique<NavigateModel>(s);
}

// Defined here because destroying the unique_ptr members needs their types complete, which the
// includes above provide.
NavScript::~NavScript() = default;

// The limit is counted in steps, not measured: 4 s at 0.05 s a step is about 80 rounds, however
// long each round really takes. Running out of time is not reported, so the outcome has to be read
// from the model afterwards. When done() already holds on entry, nothing runs and the clock stays
// put.
void NavScript::settleUntil(const std::function<bool()> &done, double maxSeconds)
{
    // Each step first gives the network and the workers a little real time, then moves
    // virtual time on, so waits on the clock end as they would live.
    const double step = 0.05;
    for (double waited = 0; waited <= maxSeconds && !done(); waited += step) {
        // On a virtual clock each round gives up to 20 ms of real time for its 0.05 s of script
        // time; on a real clock it waits up to the full 50 ms. processUntil returns early once
        // done() holds.
        processUntil(done, m_virtual ? 20 : int(step * 1000));
        settle(*m_model);
        // Checked again before the clock moves, so a condition met in this round does not cost
        // another step of virtual time, which would show in the transcript's clock.
        if (done())
            break;
        if (m_virtual)
            static_cast<ManualClock &>(m_clock).advance(step);
    }
}

// A request may first wait for a position and only then load its route, so both flags have to be
// clear. After 4 s the script goes on, and state() then shows whichever flag is still set.
void NavScript::settleRoute()
{
    const NavigateModel &m = *m_model;
    settleUntil([&m] { return !m.routeLoading() && !m.locatingForRoute(); }, 4);
}

// Refuses negative, infinite, NaN and over-long waits without moving the clock; 0 and exactly
// 86400 are allowed. The upper bound also keeps the milliseconds below within an int: 86400 s is
// 86,400,000 ms.
bool NavScript::waitFor(double seconds)
{
    if (seconds < 0 || !std::isfinite(seconds) || seconds > 86400)
        return false;
    // Virtual time makes the whole wait in one jump, then settle lets the work this set off run
    // out. No state between the two times is seen, which is why a replay splits its waits in
    // waitWithGuideChecks.
    if (m_virtual) {
        static_cast<ManualClock &>(m_clock).advance(seconds);
        settle(*m_model);
        return true;
    }
    // On a real clock the wait runs an event loop instead of sleeping, so timers, network answers
    // and signals are still handled meanwhile.
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return true;
}

// The old fused position is cleared and the new estimate stored before estimateChanged is emitted,
// so whoever reads the source from that signal finds a consistent state. The model is told last,
// after the queued work has run out.
void NavScript::setBeaconPosition(const PositionEstimate &estimate)
{
    m_provider->fusion = false;
    m_provider->fus.reset();
    m_provider->est = estimate;
    emit m_provider->estimateChanged();
    settle(*m_model);
    m_model->handleLocationUpdate();
}

void NavScript::setSatelliteFix(double lon, double lat, double accuracy)
{
    // Outdoors the positioning layer says so (its GPS output), which retires the last beacon
    // position at once; then the satellite fix becomes the position.
    FusedEstimate outdoor;
    outdoor.lon = lon;
    outdoor.lat = lat;
    outdoor.accuracyM = accuracy;
    outdoor.source = FusionSource::Gps;
    outdoor.environment = FusionEnvironment::Outdoor;
    outdoor.t = m_clock.now();
    m_provider->est.reset();
    m_provider->fusion = true;
    m_provider->fus = outdoor;
    emit m_provider->estimateChanged();
    // The fake manager takes latitude before longitude, the reverse of this method's own
    // parameters. The fix and the fused estimate above both take their time from the script's
    // clock.
    m_manager->fix(lat, lon, accuracy, m_clock.now());
    settle(*m_model);
    m_model->handleLocationUpdate();
}

void NavScript::playFix(const TraceFix &fix)
{
    // A missing level, an empty one and "OUT" all mean outdoors. A fix on "QHV.HG.1" is played as
    // a beacon position in building HG, while one on "OUT" goes through the satellite path, which
    // retires the beacon position.
    const std::optional<QString> level
        = fix.level && !fix.level->isEmpty() && *fix.level != u"OUT" ? fix.level : std::nullopt;
    if (level) {
        PositionEstimate e;
        e.lon = fix.lon;
        e.lat = fix.lat;
        e.levelId = *level;
        e.building = buildingOfLevel(*level);
        e.spreadM = fix.accuracy;
        setBeaconPosition(e);
    } else {
        setSatelliteFix(fix.lon, fix.lat, fix.accuracy);
    }
    // The heading follows the position, so headingDidChange runs with this fix's position already
    // in place. A fix without a heading sends no reading.
    if (fix.heading)
        setHeading(*fix.heading);
}

// True and magnetic heading get the same value, so a script gives one number whichever of the two
// is read. The reading is emitted as the location manager's own signal; the model is told once the
// queued work has run out.
void NavScript::setHeading(double degrees)
{
    HeadingReading r;
    r.trueHeading = degrees;
    r.magnetic = degrees;
    r.accuracy = 5;
    r.t = m_clock.now();
    emit m_manager->headingUpdated(r);
    settle(*m_model);
    m_model->headingDidChange();
}

// A trace is looked up in the script's folder and a campusTrace in the campus folder; trace wins
// when both are given. The arguments and the whole file are checked before the first fix is
// played, so a file that does not parse leaves the position untouched.
bool NavScript::replay(const QJsonObject &command, QString *error)
{
    QString path;
    if (const auto trace = text(command, "trace"))
        path = QDir(m_folders.script).filePath(*trace);
    else if (const auto campusTrace = text(command, "campusTrace"))
        path = QDir(m_folders.campus).filePath(*campusTrace);
    else {
        *error = QStringLiteral("replay needs trace or campusTrace");
        return false;
    }
    // Without "seconds" the span is infinite and the whole trace plays. The test is written as a
    // negated comparison so that NaN would be refused along with negative numbers.
    const double span = number(command, "seconds").value_or(qInf());
    if (!(span >= 0)) {
        *error = QStringLiteral("replay seconds must be 0 or more");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("trace ") + path + QStringLiteral(" does not open: ") + file.errorString();
        return false;
    }
    QString why;
    const std::optional<QList<TraceFix>> fixes = FixTrace::parse(file.readAll(), &why);
    if (!fixes) {
        *error = QStringLiteral("trace ") + path + QStringLiteral(": ") + why;
        return false;
    }
    int played = 0;
    QStringList levels;
    // Forgetting the last line makes the first guidance state of each replay appear in the
    // transcript, even if the previous replay ended on the same one.
    m_lastGuideLine = {};
    // The first position check falls one full interval after the replay starts, not at its first
    // fix.
    m_nextGuideCheck = m_clock.now() + kGuideCheckS;
    for (const TraceFix &fix : *fixes) {
        // A fix dated before the one played last (an unordered trace) plays at once.
        const double wait = played == 0 ? 0 : std::max(0.0, fix.t - (*fixes)[played - 1].t);
        // The span is measured from the first fix and tested before waiting. With fixes at 100,
        // 103 and 112 and "seconds" 10, the second plays after 3 s; the third lies 12 s from the
        // start, so the replay stops without waiting the 9 s to it.
        if (fix.t - fixes->first().t > span)
            break;
        if (wait > 0 && !waitWithGuideChecks(wait)) {
            *error = QStringLiteral("trace ") + path + QStringLiteral(": a gap of more than a day");
            return false;
        }
        // The order matters: the fix is applied and settled, then the guidance it led to is noted,
        // then the level shown is read. The played count doubles as the index of the next fix,
        // which the wait above relies on.
        playFix(fix);
        noteGuideLine();
        ++played;
        // This lists the levels the model showed, not those named in the trace, each once and in
        // the order they first appeared.
        if (const auto shown = m_model->levelId(); shown && !levels.contains(*shown))
            levels.append(*shown);
    }
    // Results that belong to one command wait in m_extra until state() writes them into that
    // command's transcript entry.
    m_extra.insert(QStringLiteral("replay"),
        QJsonObject { { QStringLiteral("fixes"), played },
            { QStringLiteral("levels"), QJsonArray::fromStringList(levels) } });
    return true;
}

// The count covers the full list, while at most five canteens are written out. "open" is null when
// the record does not say, which differs from false, and "image" tells whether the model holds an
// image under that canteen's id.
static QJsonObject canteensJson(const NavigateModel &m)
{
    QJsonArray first;
    for (const CanteenDTO &c : m.canteens().mid(0, 5))
        first.append(QJsonObject { { QStringLiteral("id"), c.id }, { QStringLiteral("name"), c.name },
            { QStringLiteral("open"), c.openNow ? QJsonValue(*c.openNow) : QJsonValue() },
            { QStringLiteral("image"), m.canteenImages().contains(c.id) } });
    return { { QStringLiteral("count"), int(m.canteens().size()) }, { QStringLiteral("first"), first },
        { QStringLiteral("error"), m.foodError() ? QJsonValue(*m.foodError()) : QJsonValue() } };
}

static QJsonObject studyJson(const NavigateModel &m, double now)
{
    // The script's clock counts seconds and Qt wants milliseconds, so 1.5 becomes 1500. Using this
    // clock and not the system's makes the "free" labels follow virtual time.
    const QDateTime asOf = QDateTime::fromMSecsSinceEpoch(qint64(now * 1000), Qt::UTC);
    QJsonArray rooms;
    for (const NavStudyRoom &room : m.studyRooms().mid(0, 8)) {
        rooms.append(
            QJsonObject { { QStringLiteral("id"), room.feature.id }, { QStringLiteral("band"), room.band },
                { QStringLiteral("free"), studyFreeLabel(room.occupancy, asOf).value_or(QString()) },
                { QStringLiteral("m"),
                    room.distanceM ? QJsonValue(std::round(*room.distanceM)) : QJsonValue() } });
    }
    return { { QStringLiteral("sort"), studySortName(m.studySort()) },
        { QStringLiteral("freeForHours"), m.studyFreeForHours() },
        { QStringLiteral("all"), int(m.allStudyRooms().size()) },
        { QStringLiteral("shown"), int(m.studyRooms().size()) }, { QStringLiteral("first"), rooms } };
}

static QJsonObject reportJson(const NavigateModel &m)
{
    QJsonObject o { { QStringLiteral("sheet"), m.reportSheet() },
        { QStringLiteral("picking"), m.reportPicking() }, { QStringLiteral("quick"), m.reportQuick() },
        { QStringLiteral("scope"),
            m.reportScope() == NavReportScope::segment ? QStringLiteral("segment")
                                                       : QStringLiteral("route") },
        { QStringLiteral("error"), m.reportError() ? QJsonValue(*m.reportError()) : QJsonValue() } };
    // The spot is written only once a segment has been picked; before that the key is missing
    // altogether.
    if (const auto &segment = m.reportSegment())
        o[QStringLiteral("spot")] = QJsonObject { { QStringLiteral("edges"),
                                                      QJsonArray::fromStringList(segment->edgeIds) },
            { QStringLiteral("level"), segment->levelId ? QJsonValue(*segment->levelId) : QJsonValue() } };
    return o;
}

/// The report commands: {"report": "open" | "avoid" | "pickAt" (lon, lat) | "reason" (reason,
/// its wire text) | "note" (text) | "send" | "cancel"}.
bool NavScript::runReport(const QJsonObject &command, QString *error)
{
    // The step is named by the "action" key, as in {"cmd":"report","action":"send"}. A false
    // return always comes with an error text; after a true one, run() adds the report's state to
    // the transcript.
    NavigateModel &m = *m_model;
    const QString action = command.value(QStringLiteral("action")).toString();
    if (action == u"open") {
        m.openReportSheet();
    } else if (action == u"avoid") {
        m.startAvoidSpotPick();
    } else if (action == u"pickAt") {
        const auto lon = number(command, "lon");
        const auto lat = number(command, "lat");
        if (!lon || !lat) {
            *error = QStringLiteral("pickAt needs lon and lat");
            return false;
        }
        // The spot arrives through the scene's tap handler, the same way as the tap command's
        // point. While no handler is set, the command has no effect but still succeeds.
        if (m.scene().onTapPoint)
            m.scene().onTapPoint(NavLonLat { *lon, *lat });
    } else if (action == u"reason") {
        const QString wire = command.value(QStringLiteral("reason")).toString();
        std::optional<RouteReportReason> reason;
        // The wire text is looked up in the enum's own table, so a reason added there is accepted
        // here without a change. The match is exact, letter case included.
        for (const auto &[value, text] : JsonEnum<RouteReportReason>::values) {
            if (wire == QLatin1String(text))
                reason = value;
        }
        if (!reason) {
            *error = QStringLiteral("unknown reason \"") + wire + u'"';
            return false;
        }
        m.setReportReason(reason);
    } else if (action == u"note") {
        m.setReportNote(command.value(QStringLiteral("text")).toString());
    } else if (action == u"send") {
        // The optional separates "not ended yet" from "ended with false"; if 60 s pass without an
        // end, the transcript says false. The task is held in a variable so that it lives while
        // the event loop runs.
        std::optional<bool> sent;
        auto sending = m.sendReport().then([&sent](bool ok) { sent = ok; });
        processUntil([&sent] { return sent.has_value(); }, 60000);
        // A spot the server now avoids for the user is planned around at once: the avoided
        // spots are fetched, then the route or the guidance planned again.
        waitReal(
            [&m] { return !m.avoidLoading() && !m.routeLoading() && !(m.guide() && m.guide()->rerouting); },
            60000);
        settle(m);
        m_extra.insert(QStringLiteral("sent"), sent.value_or(false));
    } else if (action == u"here") {
        m.reportProblemHere();
    } else if (action == u"cancel") {
        m.cancelReportPick();
    } else {
        *error = QStringLiteral("report action is open, avoid, here, pickAt, reason, note, send or cancel");
        return false;
    }
    return true;
}

namespace {

// finish only tells whether the task ended, so the value is moved out in a then() before it. A
// request that outlasts the time limit becomes an answer with no body and the error "no answer",
// which lets callers handle both kinds of failure alike.
ServerAnswer answerOf(QCoro::Task<ServerAnswer> task)
{
    std::optional<ServerAnswer> answer;
    if (!finish(task.then([&answer](ServerAnswer a) { answer = std::move(a); })) || !answer)
        return { std::nullopt, QStringLiteral("no answer") };
    return *answer;
}

} // namespace

// This spends real time only and leaves a virtual clock where it is, unlike settleUntil. It suits
// work that depends on the server and not on the script's time. Whether the condition was met is
// not returned.
void NavScript::waitReal(const std::function<bool()> &done, int ms)
{
    processUntil(done, ms);
}

/// {"cmd":"occupancyPublish","building","room","band"}: the building's records as served, the
/// room's band changed (or a record added), put on the server and published on the building's
/// channel; then the model's reload over the relay is awaited.
bool NavScript::occupancyPublish(const QJsonObject &command, QString *error)
{
    NavigateModel &m = *m_model;
    // A missing value and an empty one are treated alike, so one check covers both.
    const QString building = text(command, "building").value_or(QString());
    const QString room = text(command, "room").value_or(QString());
    const QString band = text(command, "band").value_or(QString());
    if (building.isEmpty() || room.isEmpty() || band.isEmpty()) {
        *error = QStringLiteral("occupancyPublish needs building, room and band");
        return false;
    }
    // The current records are fetched first because the server replaces the building's whole list:
    // posting the one room alone would drop the others.
    const ServerAnswer served = answerOf(occupancyOf(&m_api, building));
    if (!served.body) {
        *error = QStringLiteral("the occupancy of ") + building + QStringLiteral(" did not load: ")
            + served.error;
        return false;
    }
    // The answer may be a bare array or an object with the records under "items". Anything else,
    // unreadable JSON included, yields no records here.
    const QJsonDocument doc = QJsonDocument::fromJson(*served.body);
    QJsonArray records;
    bool found = false;
    for (const QJsonValue &item :
        doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("items")).toArray()) {
        // Only the band is overwritten, so a record's other fields go back as they were served.
        // The loop does not stop at the first match, so every record of that room gets the new
        // band.
        QJsonObject record = item.toObject();
        if (record.value(QStringLiteral("room_id")).toString() == room) {
            record.insert(QStringLiteral("band"), band);
            found = true;
        }
        records.append(record);
    }
    if (!found)
        records.append(QJsonObject { { QStringLiteral("room_id"), room }, { QStringLiteral("band"), band } });
    const QJsonObject body { { QStringLiteral("building"), building },
        { QStringLiteral("records"), records } };

    // Counting starts before the first post, so a reload that follows at once is not missed. The
    // lambda refers to a local variable, so the connection is cut on each way out from here on.
    int reloads = 0;
    const QMetaObject::Connection counting
        = QObject::connect(&m, &NavigateModel::occupancyChanged, &m, [&reloads] { ++reloads; });
    // The model's subscription may still be on its way to the relay: the same records are put
    // again until a subscriber got the message (or the wait ends with none).
    int delivered = 0;
    // The deadline is looked at only after a post, so at least one is made however short the
    // limit. A refused post ends the command at once, as only a missing subscriber is a reason to
    // try again.
    QDeadlineTimer deadline(kRelayWaitMs);
    for (;;) {
        const ServerAnswer posted = answerOf(publishOccupancy(&m_api, body));
        if (!posted.body) {
            QObject::disconnect(counting);
            *error
                = QStringLiteral("/__dev/occupancy refused (a dev server with its admin routes is needed): ")
                + posted.error;
            return false;
        }
        // A reply without a numeric "delivered" counts as 0 and leads to another try.
        delivered = QJsonDocument::fromJson(*posted.body).object().value(QStringLiteral("delivered")).toInt();
        if (delivered > 0 || deadline.hasExpired())
            break;
        // The condition never holds, so this is a plain pause of 100 ms with the event loop
        // running, which the pending subscription needs to make progress.
        waitReal([] { return false; }, 100);
    }
    const auto shownBand = [&m, &room]() -> std::optional<QString> {
        const auto it = m.occupancy().constFind(room);
        return it == m.occupancy().cend() ? std::nullopt : std::optional(it->band);
    };
    // With no subscriber reached there is no reload to expect, so the wait is skipped. Otherwise
    // it ends when the model shows the new band, which is at once if the room had that band
    // before.
    if (delivered > 0)
        waitReal([&] { return shownBand() == band; }, kRelayWaitMs);
    // Settling comes before the disconnect, so a change signal still in the queue is counted.
    settle(m);
    QObject::disconnect(counting);
    // The band written here is what the model shows, not what was asked for, and null if it has no
    // record of the room. A transcript can therefore tell a message that was delivered from one
    // that took effect.
    m_extra.insert(QStringLiteral("occupancy"),
        QJsonObject { { QStringLiteral("building"), building }, { QStringLiteral("delivered"), delivered },
            { QStringLiteral("reloads"), reloads }, { QStringLiteral("room"), room },
            { QStringLiteral("band"), optionalText(shownBand()) } });
    return true;
}

// The wait is cut at each due check. With 5 s between checks, the next one 2 s away and 8 s to
// wait, it waits 2 s and checks, waits 5 s and checks, then waits the last 1 s.
bool NavScript::waitWithGuideChecks(double seconds)
{
    // The guidance screen checks the position every 5 s while it is shown; here the replay
    // is that screen.
    double left = seconds;
    while (left > 0) {
        // A check that is already overdue gives a chunk of 0: nothing is waited for, the check
        // runs, and the schedule moves on. That is what ends the loop even after the clock has run
        // past several checks.
        const double chunk = std::min(left, std::max(0.0, m_nextGuideCheck - m_clock.now()));
        if (chunk > 0 && !waitFor(chunk))
            return false;
        left -= chunk;
        if (m_clock.now() >= m_nextGuideCheck) {
            // The interval is added to the planned time, not to the current one, so the checks
            // keep an even spacing and do not drift. The schedule also moves on while there is no
            // guidance.
            m_nextGuideCheck += kGuideCheckS;
            if (m_model->guide()) {
                m_model->guideApplyCurrentLocation();
                settle(*m_model);
                noteGuideLine();
            }
        }
    }
    return true;
}

// Called after each fix and each check, so a change caused by either gets a line of its own.
// Without guidance nothing is noted, and the line remembered for comparison stays as it was.
void NavScript::noteGuideLine()
{
    const QJsonValue line = guideJson(*m_model);
    if (!line.isObject())
        return;
    // One line per step, state, instruction or notice change; progress alone is not news.
    QJsonObject key = line.toObject();
    for (const char *moving : { "s", "remainingS", "spoken" })
        key.remove(QLatin1String(moving));
    if (key == m_lastGuideLine)
        return;
    m_lastGuideLine = key;
    // The line is copied again from the full value: the fields removed above are left out of the
    // comparison only and still appear in the transcript.
    QJsonObject out = line.toObject();
    out[QStringLiteral("clock")] = m_clock.now() - m_startedAt;
    m_guideLines.append(out);
}

// Hands the lines over and leaves the list empty, so no line is given out twice.
QList<QJsonObject> NavScript::takeGuideLines()
{
    return std::exchange(m_guideLines, {});
}

// True means that the action was known and passed to the model, not that guidance is running; the
// "guide" entry in state() shows what came of it.
bool NavScript::guide(const QString &action, QString *error)
{
    NavigateModel &m = *m_model;
    if (action == u"start") {
        m.startGuidance();
    } else if (action == u"next") {
        m.guideNextStep();
    } else if (action == u"reroute") {
        m.guideReroute();
        // Guidance may be gone by the time the new route is settled, so its absence ends the wait
        // as well. That test comes first because the session may be read only while it exists.
        settleUntil([&m] { return !m.guide() || !m.guide()->rerouting; }, 4);
    } else if (action == u"recenter") {
        m.guideRecenter();
    } else if (action == u"orientation") {
        m.toggleGuideOrientation();
    } else if (action == u"check") {
        m.guideApplyCurrentLocation();
    } else if (action == u"end") {
        m.endGuidance();
    } else {
        *error = QStringLiteral("guide needs do: start, next, reroute, recenter, orientation, check or end");
        return false;
    }
    settle(m);
    return true;
}

// False means the command was unknown, malformed or did not finish, and error then says why; the
// pointer must not be null. True means it was carried out as far as the script can tell: a route
// that failed, for example, shows in state(). Commands that start longer work wait for it here, so
// the next command meets a settled model.
bool NavScript::run(const QJsonObject &command, QString *error)
{
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    auto bad = [&](const QString &why) {
        *error = why;
        return false;
    };
    NavigateModel &m = *m_model;
    MapScene &scene = m.scene();
    if (cmd == u"start") {
        // start() is awaited to its end because the other commands work on the model it sets up.
        if (!finish(m.start()))
            return bad(QStringLiteral("start did not end"));
    } else if (cmd == u"position") {
        const auto lon = number(command, "lon");
        const auto lat = number(command, "lat");
        if (!lon || !lat)
            return bad(QStringLiteral("position needs lon and lat"));
        PositionEstimate e;
        e.lon = *lon;
        e.lat = *lat;
        // A position without a level or building is passed on with empty strings and not refused;
        // only the coordinates are required.
        e.levelId = text(command, "level").value_or(QString());
        e.building = text(command, "building").value_or(QString());
        e.spreadM = number(command, "accuracy").value_or(3);
        setBeaconPosition(e);
    } else if (cmd == u"gps") {
        const auto lon = number(command, "lon");
        const auto lat = number(command, "lat");
        if (!lon || !lat)
            return bad(QStringLiteral("gps needs lon and lat"));
        // Without "accuracy" a satellite fix gets 8, a coarser value than the 3 used for a beacon
        // position above.
        setSatelliteFix(*lon, *lat, number(command, "accuracy").value_or(8));
    } else if (cmd == u"heading") {
        const auto degrees = number(command, "degrees");
        if (!degrees)
            return bad(QStringLiteral("heading needs degrees"));
        setHeading(*degrees);
    } else if (cmd == u"permission") {
        const auto status = permission(text(command, "status").value_or(QString()));
        if (!status)
            return bad(QStringLiteral(
                "permission needs status notDetermined, denied, restricted, whenInUse or always"));
        m_manager->setStatus(*status);
        settle(*m_model);
    } else if (cmd == u"region") {
        const auto lon = number(command, "lon");
        const auto lat = number(command, "lat");
        const auto zoom = number(command, "zoom");
        if (!lon || !lat || !zoom)
            return bad(QStringLiteral("region needs lon, lat and zoom"));
        // The scene's own region is set before the change is announced, so a handler that reads it
        // from the scene sees the new one.
        scene.setVisibleRegion(NavLonLat { *lon, *lat }, *zoom);
        scene.onRegionChange(NavLonLat { *lon, *lat }, *zoom, 0);
        settle(*m_model);
    } else if (cmd == u"tap") {
        // The first key found decides, in the order room, marker, floor, empty, then lon and lat;
        // further keys in the same command are ignored.
        if (const auto room = text(command, "room")) {
            scene.onTapUnit(*room);
        } else if (const auto marker = text(command, "marker")) {
            scene.onTapMarker(*marker);
        } else if (const auto floor = text(command, "floor")) {
            scene.onTapFloor(*floor);
        } else if (command.value(QStringLiteral("empty")).toBool()) {
            scene.onTapEmpty();
        } else if (const auto lon = number(command, "lon"), lat = number(command, "lat"); lon && lat) {
            // A point is first offered to the point handler. If that returns false, the tap counts
            // as one on empty map, so a single command covers both outcomes.
            if (!scene.onTapPoint(NavLonLat { *lon, *lat }))
                scene.onTapEmpty();
        } else {
            return bad(QStringLiteral("tap needs room, marker, floor, empty or lon and lat"));
        }
        settle(*m_model);
    } else if (cmd == u"pan") {
        scene.onUserPan();
    } else if (cmd == u"locate") {
        m.locateMe();
        settle(*m_model);
    } else if (cmd == u"backToLive") {
        m.backToLive();
    } else if (cmd == u"mode") {
        const QString name = text(command, "mode").value_or(QString());
        // An empty or missing name is valid and clears the mode, while an unknown name is an
        // error. That is why the name is checked besides the parsed value.
        const auto mode = navModeFromName(name);
        if (!mode && !name.isEmpty())
            return bad(QStringLiteral("mode is food, study, friends or empty"));
        m.setMode(mode);
        settle(*m_model);
    } else if (cmd == u"destination") {
        const Destination d = destinationFrom(command);
        // Two steps: the destination is resolved to a hit, then the map is focused on it. If
        // nothing matches, the hit stays null and the command still succeeds with no focus change.
        std::optional<SearchHitDTO> hit;
        auto resolving
            = m.resolveDestination(d).then([&hit](std::optional<SearchHitDTO> h) { hit = std::move(h); });
        if (!finish(std::move(resolving)))
            return bad(QStringLiteral("destination did not resolve"));
        if (hit && !finish(m.focusDestination(*hit)))
            return bad(QStringLiteral("destination focus did not end"));
    } else if (cmd == u"canteens") {
        if (!finish(m.loadCanteens()))
            return bad(QStringLiteral("canteens did not load"));
        m_extra.insert(QStringLiteral("canteens"), canteensJson(m));
    } else if (cmd == u"study") {
        // Sort and filter are set before any load, so the list written below reflects them.
        // Without "load" the command reports the places the model already holds.
        if (const auto sort = text(command, "sort")) {
            const auto chosen = studySortFromName(*sort);
            if (!chosen)
                return bad(QStringLiteral("sort is best, leastBusy or closest"));
            m.setStudySort(*chosen);
        }
        // The fraction is cut off, so 2.7 hours becomes 2.
        if (const auto hours = number(command, "freeForHours"))
            m.setStudyFreeForHours(int(*hours));
        if (command.value(QStringLiteral("load")).toBool() && !finish(m.loadStudyRooms()))
            return bad(QStringLiteral("study places did not load"));
        m_extra.insert(QStringLiteral("study"), studyJson(m, m_clock.now()));
    } else if (cmd == u"report") {
        if (!runReport(command, error))
            return false;
        m_extra.insert(QStringLiteral("report"), reportJson(m));
    } else if (cmd == u"occupancyPublish") {
        return occupancyPublish(command, error);
    } else if (cmd == u"avoidRefresh") {
        // "force" is true unless the command says otherwise.
        if (!finish(m.refreshAvoidEdges(command.value(QStringLiteral("force")).toBool(true))))
            return bad(QStringLiteral("avoided spots did not load"));
        // The copy is sorted so that the transcript does not depend on the order in which the
        // container yields its entries.
        QStringList edges(m.avoidEdges().cbegin(), m.avoidEdges().cend());
        edges.sort();
        m_extra.insert(QStringLiteral("avoid"),
            QJsonObject { { QStringLiteral("edges"), QJsonArray::fromStringList(edges) },
                { QStringLiteral("refreshS"), m.avoidRefreshS() } });
    } else if (cmd == u"theme") {
        m.applyTheme(command.value(QStringLiteral("dark")).toBool(),
            command.value(QStringLiteral("marauder")).toBool());
        settle(*m_model);
    } else if (cmd == u"voice") {
        const auto spoken = text(command, "text");
        if (!spoken)
            return bad(QStringLiteral("voice needs text"));
        // The phrase is checked against the shared theme store, and the model then takes the
        // marauder setting from that store while keeping its own dark setting.
        ThemeStore &theme = *ThemeStore::shared();
        m.checkThemePhrase(*spoken, theme);
        m.applyTheme(m.dark(), theme.marauder());
        settle(*m_model);
    } else if (cmd == u"advance") {
        // Missing seconds become -1, which waitFor refuses, so the two mistakes share one message.
        if (!waitFor(number(command, "seconds").value_or(-1)))
            return bad(QStringLiteral("advance needs seconds between 0 and 86400"));
    } else if (cmd == u"replay") {
        return replay(command, error);
    } else if (cmd == u"guide") {
        return guide(text(command, "do").value_or(QString()), error);
    } else if (cmd == u"type") {
        const auto typed = text(command, "text");
        if (!typed)
            return bad(QStringLiteral("type needs text"));
        m.setSearchActive(true);
        m.setQuery(*typed);
        // With "settle": false the command returns while the search is still running, so a script
        // can act in the middle of it, for instance by submitting early.
        if (command.value(QStringLiteral("settle")).toBool(true))
            settleUntil([&m] { return !m.searching(); }, 2);
    } else if (cmd == u"submit") {
        // The text is copied before submitting because a change in the query is the sign that a
        // hit was taken. If it stays the same, the wait ends after 2 s and the script goes on.
        const QString typed = m.query();
        m.submitSearch();
        settleUntil([&m, typed] { return m.query() != typed; }, 2);
        settleRoute();
    } else if (cmd == u"pick") {
        // The index counts from 0 and may point at any hit the model holds, also beyond the first
        // five that state() writes. A missing index becomes -1 and fails the range check.
        const int index = int(number(command, "hit").value_or(-1));
        if (index < 0 || index >= m.results().size())
            return bad(QStringLiteral("pick needs hit, the index of a shown hit"));
        m.selectHit(m.results().at(index));
        // The place is shown, the start taken or a notice given.
        settleUntil([&m] { return m.selection() || m.toast() || m.lastRouteRequest(); }, 1);
        settleRoute();
    } else if (cmd == u"routeTo") {
        const Destination d = destinationFrom(command);
        if (d.title.isEmpty())
            return bad(QStringLiteral("routeTo needs a title"));
        m.routeTo(d);
        settleRoute();
    } else if (cmd == u"startFrom") {
        const QString from = text(command, "from").value_or(QString());
        if (from == u"myLocation")
            m.useMyLocationAsStart();
        else if (from == u"mapCentre")
            m.useMapCentreAsStart();
        else if (from == u"change")
            m.changeStart();
        else
            return bad(QStringLiteral("startFrom needs from: myLocation, mapCentre or change"));
        settleRoute();
    } else if (cmd == u"cancelWait") {
        // Settled as a route because ending the wait clears only one of the two flags that
        // settleRoute watches; a route may still be loading.
        m.cancelPositionWait();
        settleRoute();
    } else if (cmd == u"clear") {
        m.clearRoute();
        settle(*m_model);
    } else if (cmd == u"stepFree") {
        // A missing "on" means false. The preference can set off a new plan for a route already
        // shown, so the route is settled here, as it is for "vertical".
        m.setStepFree(command.value(QStringLiteral("on")).toBool());
        settleRoute();
    } else if (cmd == u"vertical") {
        const auto vertical = routeVerticalFromText(text(command, "value").value_or(QString()));
        if (!vertical)
            return bad(QStringLiteral("vertical needs value: any, stairs or lift"));
        m.setRouteVertical(*vertical);
        settleRoute();
    } else if (cmd == u"saveVertical") {
        m.saveRouteVerticalAsDefault();
        settle(*m_model);
    } else {
        return bad(QStringLiteral("unknown command \"") + cmd + u'"');
    }
    return true;
}

// Reading the state also uses some of it up: the extra results and the feedback log are emptied
// below, although the method is const. Call it once per command, since a second call would lack
// both.
QJsonObject NavScript::state() const
{
    const NavigateModel &m = *m_model;
    const MapScene &scene = m.scene();
    QJsonObject o;
    o[QStringLiteral("building")] = m.focusedBuilding();
    o[QStringLiteral("level")] = optionalText(m.levelId());
    o[QStringLiteral("rooms")] = int(m.levelFeatures().size());
    o[QStringLiteral("zoom")] = m.zoom();
    o[QStringLiteral("indoorZoom")] = m.indoorZoom();
    o[QStringLiteral("liveTrack")] = m.liveTrackText();
    o[QStringLiteral("followState")] = m.followState();
    o[QStringLiteral("locateIcon")] = m.locateIcon();
    o[QStringLiteral("headingUp")] = m.browseHeadingUp();
    o[QStringLiteral("selection")] = m.selection() ? QJsonValue(m.selectionId()) : QJsonValue();
    o[QStringLiteral("mode")] = m.mode() ? QJsonValue(m.modeText()) : QJsonValue();
    o[QStringLiteral("toast")] = optionalText(m.toast());
    o[QStringLiteral("floorStack")] = m.floorStackOn();
    o[QStringLiteral("query")] = m.query();
    o[QStringLiteral("searching")] = m.searching();
    QJsonArray hits;
    // Only the first five hits are written, to keep the entry short; "count" gives the full
    // number.
    for (const SearchHitDTO &hit : m.results().mid(0, 5))
        hits.append(QJsonObject { { QStringLiteral("type"), hit.type }, { QStringLiteral("id"), hit.id },
            { QStringLiteral("title"), hit.title }, { QStringLiteral("subtitle"), m.hitSubtitle(hit) } });
    o[QStringLiteral("results")] = QJsonObject { { QStringLiteral("count"), int(m.results().size()) },
        { QStringLiteral("first"), hits } };
    o[QStringLiteral("pickingStart")] = m.pickingStart();
    o[QStringLiteral("locating")] = m.locatingForRoute();
    o[QStringLiteral("route")] = m.routeSession() ? QJsonValue(routeJson(*m.routeSession())) : QJsonValue();
    o[QStringLiteral("routeLoading")] = m.routeLoading();
    o[QStringLiteral("routeError")] = optionalText(m.routeError());
    o[QStringLiteral("pending")]
        = m.pendingRouteDestination() ? QJsonValue(m.pendingRouteDestination()->title) : QJsonValue();
    o[QStringLiteral("stepFree")] = m.stepFree();
    o[QStringLiteral("vertical")] = routeVerticalText(m.routeVertical());
    o[QStringLiteral("guide")] = guideJson(m);
    // The position dot, the follow target and the camera are taken from the scene, so they show
    // what the map was told to draw. Each is written as null when absent, which keeps the set of
    // keys the same from entry to entry.
    if (const auto &me = scene.me()) {
        QJsonObject dot { { QStringLiteral("at"), point(me->coordinate) },
            { QStringLiteral("level"), optionalText(me->levelId) }, { QStringLiteral("stale"), me->stale } };
        dot[QStringLiteral("heading")] = me->heading ? QJsonValue(*me->heading) : QJsonValue();
        o[QStringLiteral("me")] = dot;
    } else {
        o[QStringLiteral("me")] = QJsonValue();
    }
    if (const auto &f = scene.follow())
        o[QStringLiteral("follow")]
            = QJsonObject { { QStringLiteral("bearing"), f->bearing }, { QStringLiteral("zoom"), f->zoom } };
    else
        o[QStringLiteral("follow")] = QJsonValue();
    if (const auto &c = scene.camera()) {
        QJsonObject camera { { QStringLiteral("center"), point(c->center) },
            { QStringLiteral("zoom"), c->zoom }, { QStringLiteral("animated"), c->animated } };
        // The points to fit are written only for a camera move that has them; otherwise the key is
        // left out.
        if (c->fit) {
            QJsonArray fit;
            for (const NavLonLat &p : *c->fit)
                fit.append(point(p));
            camera[QStringLiteral("fit")] = fit;
        }
        o[QStringLiteral("camera")] = camera;
    } else {
        o[QStringLiteral("camera")] = QJsonValue();
    }
    o[QStringLiteral("clock")] = m_clock.now() - m_startedAt;
    o[QStringLiteral("friends")] = friendsJson(m.visibleFriends());
    // The extras go in after the regular keys and would replace one of the same name, so a new
    // extra needs a name not used above.
    for (auto it = m_extra.begin(); it != m_extra.end(); ++it)
        o.insert(it.key(), it.value());
    m_extra = {};
    // Written last, so the entry holds the feedback given since the previous state() call;
    // clearing the log then starts the next command's share.
    o[QStringLiteral("feedback")] = QJsonArray::fromStringList(m_feedback->log());
    m_feedback->clear();
    return o;
}

// Unlike state(), this uses nothing up, so it can be called as often as needed.
QByteArray NavScript::sceneSnapshot() const
{
    return MapSceneSnapshot::write(m_model->scene().state());
}

} // namespace qvn
