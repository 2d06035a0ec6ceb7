// SPDX-License-Identifier: MIT
#include "contribute/screens/freescanmodel.h"

#include "contribute/ar/arassisttracker.h"
#include "contribute/screens/contributemapview.h"
#include "contribute/screens/contributescreen.h"
#include "contribute/screens/walkunits.h"
#include "contribute/walk/contributecontroller.h"
#include "core/async.h"
#include "positioning/localframe.h"
#include "positioning/service/sensorrecorder.h"
#include "ui/qmlservices.h"
#include "venue/store/venuestore.h"

#include <QPointer>

namespace qvn {

namespace {

// Turns the walk controller's state into values that QML can bind to, and passes map taps and
// finish decisions back to it. Controller signals and a one-second clock tick both raise
// `changed`, after which the getters compute from the controller anew instead of from stored
// copies. Rooms take their own path: a key of floor and look decides whether a load is due, a
// coroutine fetches the features, and a generation number lets only the newest load store its
// shapes.
constexpr double kFreeScanTickSeconds = 1.0;

QVariantMap pillRow(const FreeScanPill &pill)
{
    return { { QStringLiteral("text"), pill.text }, { QStringLiteral("kind"), pill.kind },
        { QStringLiteral("symbol"), pill.symbol } };
}

} // namespace

FreeScanModel::FreeScanModel(QObject *parent)
    : QObject(parent)
{
}

// The token means something only while `m_ticking` is set, and the screen may already be gone, so
// both are checked. The destructor is defined here because deleting the store needs the complete
// VenueStore type.
FreeScanModel::~FreeScanModel()
{
    if (m_screen && m_screen->clock() && m_ticking)
        m_screen->clock()->cancel(m_tick);
}

// Marking the services as read keeps `setScreen` from replacing them with the engine's.
void FreeScanModel::setServices(const Services &services)
{
    m_services = services;
    m_servicesRead = true;
    reloadUnitsIfNeeded();
}

ContributeController *FreeScanModel::controller() const
{
    return m_screen ? m_screen->controller() : nullptr;
}

// Without a clock the time is 0, which `elapsedText` clamps to "0:00" for a scan that has a start.
double FreeScanModel::now() const
{
    return m_screen && m_screen->clock() ? m_screen->clock()->now() : 0;
}

void FreeScanModel::setScreen(ContributeScreen *screen)
{
    if (screen == m_screen)
        return;
    // Without this the previous screen's controller would go on raising `changed` here.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // Must come before `m_screen` is replaced, because the token belongs to the old screen's
    // clock.
    if (m_screen && m_screen->clock() && m_ticking)
        m_screen->clock()->cancel(m_tick);
    m_ticking = false;
    m_screen = screen;
    // The engine is asked at most once. If it has no services, `makeVenueStore` stays empty and
    // `reloadUnitsIfNeeded` returns early.
    if (!m_servicesRead) {
        if (const Services *services = QmlServices::of<Services>(this))
            m_services = *services;
        m_servicesRead = true;
    }
    if (ContributeController *c = controller()) {
        // These signals may come with a new floor, so the rooms are checked too; the key makes
        // that check cheap when nothing moved. Recorder and tracker signals affect neither floor
        // nor look and go straight to `changed`.
        const auto refresh = [this] {
            emit changed();
            reloadUnitsIfNeeded();
        };
        m_connections << connect(c, &ContributeController::changed, this, refresh)
                      << connect(c, &ContributeController::phaseChanged, this, refresh)
                      << connect(c, &ContributeController::freeTapsChanged, this, refresh)
                      << connect(c, &ContributeController::freeLevelIdChanged, this, refresh)
                      << connect(c, &ContributeController::lastTapAtChanged, this, refresh)
                      << connect(c, &ContributeController::startedAtChanged, this, refresh)
                      << connect(&c->recorder(), &SensorRecorder::statsChanged, this, &FreeScanModel::changed)
                      << connect(&c->recorder(), &SensorRecorder::rangingErrorChanged, this,
                             &FreeScanModel::changed)
                      << connect(&c->ar(), &ARAssistTracker::runningChanged, this, &FreeScanModel::changed)
                      << connect(&c->ar(), &ARAssistTracker::stateChanged, this, &FreeScanModel::changed);
    }
    emit screenChanged();
    emit changed();
    tick();
    reloadUnitsIfNeeded();
}

// Each run books just the next one, so the chain ends by itself once the screen, its clock or the
// controller is missing. `setScreen` is what starts it again.
void FreeScanModel::tick()
{
    // The booking that led here has fired, so its token must no longer be cancelled.
    m_ticking = false;
    if (!m_screen || !m_screen->clock() || !controller())
        return;
    emit changed();
    // The elapsed time and the pills move with the clock, once a second.
    QPointer<FreeScanModel> self(this);
    // The destructor can cancel only while the screen and its clock are reachable; the guarded
    // pointer covers a callback that still fires after the model is gone.
    m_tick = m_screen->clock()->callAfter(kFreeScanTickSeconds, [self] {
        if (self)
            self->tick();
    });
    m_ticking = true;
}

void FreeScanModel::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    reloadUnitsIfNeeded();
}

void FreeScanModel::setParchment(bool parchment)
{
    if (parchment == m_parchment)
        return;
    m_parchment = parchment;
    // Both look properties share `darkChanged` as their notifier.
    emit darkChanged();
    reloadUnitsIfNeeded();
}

// The floor set on the controller wins; the screen's default applies only until there is one.
QString FreeScanModel::level() const
{
    const ContributeController *c = controller();
    if (c && c->freeLevelId())
        return *c->freeLevelId();
    return m_screen ? m_screen->defaultFreeLevel() : QString();
}

QString FreeScanModel::headerText() const
{
    return QStringLiteral("%1 · Floor %2 · free scan")
        .arg(m_screen ? m_screen->building() : QString(), floorName());
}

int FreeScanModel::phase() const
{
    const ContributeController *c = controller();
    return c ? int(c->phase()) : 0;
}

bool FreeScanModel::recording() const
{
    return phase() == int(ContributeController::Phase::recording);
}

// True as soon as finishing begins, not only when it is done.
bool FreeScanModel::ended() const
{
    return phase() == int(ContributeController::Phase::finishing)
        || phase() == int(ContributeController::Phase::finished);
}

QString FreeScanModel::elapsedText() const
{
    const ContributeController *c = controller();
    return c ? FreeScanRules::elapsedText(c->startedAt(), now()) : QString();
}

// Each rule answers with a pill or with nothing, so the list holds at most three rows and keeps
// its order when one drops out.
QVariantList FreeScanModel::pills() const
{
    const ContributeController *c = controller();
    if (!c)
        return {};
    QVariantList rows;
    const RecorderStats &stats = c->recorder().stats();
    if (const auto pill = FreeScanRules::beaconPill(c->startedAt(), stats.lastScanAt, stats.beaconsInLastScan,
            c->recorder().rangingError().value_or(QString()), now()))
        rows << pillRow(*pill);
    if (const auto pill = FreeScanRules::tapPill(qsizetype(c->freeTaps().size()), c->lastTapAt(), now()))
        rows << pillRow(*pill);
    if (const auto pill = FreeScanRules::cameraPill(c->ar().running(), c->ar().state()))
        rows << pillRow(*pill);
    return rows;
}

int FreeScanModel::taps() const
{
    const ContributeController *c = controller();
    return c ? int(c->freeTaps().size()) : 0;
}

int FreeScanModel::beaconsNow() const
{
    const ContributeController *c = controller();
    return c ? int(c->recorder().stats().beaconsInLastScan) : 0;
}

// Without a controller the empty tap list yields the "—" text.
QString FreeScanModel::lastStretchText() const
{
    const ContributeController *c = controller();
    return FreeScanRules::lastStretchText(c ? c->freeTaps() : std::vector<RoutePoint> {});
}

QVariant FreeScanModel::mapContent() const
{
    const ContributeController *c = controller();
    const LocalFrame frame = LocalFrame::campusDefault();
    std::optional<PositionSnapshot> live;
    // The source is a callable that may be unset: the first call fetches it, the second asks it
    // for the position.
    if (c && c->positionSource())
        live = c->positionSource()();
    return QVariant::fromValue(FreeScanRules::mapContent(
        level(), c ? c->freeTaps() : std::vector<RoutePoint> {}, live, frame.originLon, frame.originLat));
}

QVariant FreeScanModel::units() const
{
    return QVariant::fromValue(m_units);
}

void FreeScanModel::tapMap(double lon, double lat)
{
    if (ContributeController *c = controller())
        c->tapFreePosition(lon, lat);
}

void FreeScanModel::undo()
{
    if (ContributeController *c = controller())
        c->undoFreeTap();
}

void FreeScanModel::stop()
{
    if (ContributeController *c = controller())
        c->finish(QStringLiteral("aborted"));
}

void FreeScanModel::askFinish()
{
    setConfirmStop(true);
}

void FreeScanModel::confirmFinish()
{
    // Closed before the controller is told, so slots that run during `finish` already read
    // `confirmStop` as false.
    setConfirmStop(false);
    if (ContributeController *c = controller())
        c->finish(QStringLiteral("completed"));
}

void FreeScanModel::keepScanning()
{
    setConfirmStop(false);
}

// A counter and not a flag, so that a second press is again a change the map can react to.
void FreeScanModel::showAll()
{
    ++m_overviewRequest;
    emit overviewRequestChanged();
}

void FreeScanModel::setConfirmStop(bool on)
{
    if (on == m_confirmStop)
        return;
    m_confirmStop = on;
    emit confirmStopChanged();
}

// Safe to call on every signal: it loads only when floor or look differ from the last request.
// Floor "x.2" in dark parchment gives the key "x.2|true|parchment", in plain light "x.2|false".
void FreeScanModel::reloadUnitsIfNeeded()
{
    if (!m_services.makeVenueStore || !controller())
        return;
    const QString lvl = level();
    const QString key
        = lvl + QLatin1String(m_dark ? "|true" : "|false") + QLatin1String(m_parchment ? "|parchment" : "");
    if (key == m_unitsKey)
        return;
    // Stored before the load begins, so signals that arrive while it runs do not start the same
    // load again.
    m_unitsKey = key;
    loadUnits(lvl, m_dark, m_parchment);
}

void FreeScanModel::loadUnits(QString level, bool dark, bool parchment)
{
    // Made on first need and then kept for all later floors and looks.
    if (!m_store)
        m_store = m_services.makeVenueStore();
    if (!m_store)
        return;
    // If load 4 is still waiting when load 5 starts, load 4 finds the number changed when it
    // resumes and leaves without writing.
    const quint64 generation = ++m_unitsGeneration;
    QPointer<FreeScanModel> self(this);
    VenueStore *store = m_store.get();
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    detach(
        [](QPointer<FreeScanModel> self, VenueStore *store, quint64 generation, QString level, bool dark,
            bool parchment) -> QCoro::Task<> {
            co_await store->load();
            // The model owns the store, so it must be known to be alive before `store` is used
            // again.
            if (!self || generation != self->m_unitsGeneration)
                co_return;
            const QList<NavFeature> features = co_await store->features(level);
            // Only the newest load writes: the floor or the look may have changed meanwhile.
            if (!self || generation != self->m_unitsGeneration)
                co_return;
            // Shapes and revision are both in place before the signal, so a slot reads a matching
            // pair.
            self->m_units = WalkUnits::build(features, dark, parchment);
            ++self->m_unitsRevision;
            emit self->unitsChanged();
        }(self, store, generation, std::move(level), dark, parchment),
        "load the free scan's rooms");
}

} // namespace qvn

#include "moc_freescanmodel.cpp"
