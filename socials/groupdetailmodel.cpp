// SPDX-License-Identifier: MIT
#include "socials/groupdetailmodel.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/async.h"
#include "core/friendlocationsource.h"
#include "core/realtime/realtimeclient.h"
#include "core/types/jsoncodec.h"
#include "food/grouplunchhistory.h"
#include "platform/clock/clock.h"
#include "socials/rules/groupcardrules.h"
#include "socials/rules/groupdetailrules.h"
#include "socials/socialsvalues.h"

#include <QVariantMap>
#include <cmath>

namespace qvn {

namespace {

// Keeps a group's page current: its header, members' presence, past lunches and the lunch being
// decided today. The history supplies today's lunch id, and that id together with m_showing starts
// a follow. A follow loads the session, then listens on its channel and loads again when messages
// arrive; its generation number lets late answers from an ended follow be dropped. The update
// methods build a fresh value, compare it with the stored one and signal only on a difference.
QVariantMap userVariant(const UserDTO &user)
{
    return {
        { QStringLiteral("id"), user.id },
        { QStringLiteral("name"), user.shownName() },
        { QStringLiteral("avatar"),
            user.avatar ? QVariant(encodeJson(*user.avatar).toObject().toVariantMap()) : QVariant() },
        { QStringLiteral("photoUrl"), user.photoUrl ? QVariant(*user.photoUrl) : QVariant() },
    };
}

} // namespace

// Only wires the signals and computes nothing yet: content first appears through setGroup(),
// setShowing() or a signal from one of the services.
GroupDetailModel::GroupDetailModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
    , m_app(services.app)
{
    Q_ASSERT(m_s.app && m_s.history && m_s.clock);
    connect(m_s.history, &GroupLunchHistory::byGroupChanged, this, &GroupDetailModel::onHistoryChanged);
    connect(m_s.app, &AppModel::groupsChanged, this, &GroupDetailModel::updateHeader);
    connect(m_s.app, &AppModel::friendsChanged, this, &GroupDetailModel::updateHeader);
    connect(m_s.app, &AppModel::meChanged, this, &GroupDetailModel::updateHeader);
    // Past lunches depend on the groups for the member count and on the friends for looking up
    // voters, so both signals rebuild them along with presence.
    connect(m_s.app, &AppModel::groupsChanged, this, [this] {
        updatePresence();
        updatePastLunches();
    });
    connect(m_s.app, &AppModel::friendsChanged, this, [this] {
        updatePresence();
        updatePastLunches();
    });
    connect(m_s.app, &AppModel::meChanged, this, &GroupDetailModel::updatePresence);
    if (m_s.positions)
        connect(m_s.positions, &FriendLocationSource::changed, this, &GroupDetailModel::updatePresence);
}

GroupDetailModel::~GroupDetailModel()
{
    // Takes the handler out of the realtime client, which would otherwise keep it registered after
    // this object is gone.
    stopFollow();
}

void GroupDetailModel::setGroupId(const QString &id)
{
    if (id == m_group.id)
        return;
    // An id missing from the list still becomes the group, with nothing but its id set. When the
    // groups arrive, currentGroup() finds it by that id and the header fills in.
    GroupDTO group;
    group.id = id;
    for (const GroupDTO &known : m_s.app->groups()) {
        if (known.id == id) {
            group = known;
            break;
        }
    }
    setGroup(group);
}

void GroupDetailModel::setGroup(const GroupDTO &group)
{
    if (group == m_group)
        return;
    // Has to be worked out before m_group is overwritten. Newer contents under the same id refresh
    // the page but do not load the history again.
    const bool otherId = group.id != m_group.id;
    m_group = group;
    emit groupChanged();
    updateHeader();
    // A hidden page loads nothing here; setShowing(true) starts the load when the page appears.
    if (otherId && m_showing)
        detach(
            m_s.history->load(m_group.id, kHistoryDepth, false, m_s.app->api()), "loading a group's lunches");
    // Runs without waiting for the load, so the previous group's lunches and follow give way at
    // once to whatever the history already holds for this one.
    onHistoryChanged();
    updatePresence();
}

void GroupDetailModel::updateHeader()
{
    const GroupDTO group = currentGroup();
    const QList<UserDTO> users = m_s.app->members(group);
    const int idCount = int(group.effectiveMemberIds().size());
    const MemberStrip strip = memberStrip(int(users.size()), idCount);
    Header header;
    header.name = group.name;
    header.summary = qvn::memberSummary(users, idCount, m_s.app->me() ? m_s.app->me()->id : QString());
    for (const UserDTO &user : users.mid(0, strip.shown))
        header.faces.append(userVariant(user));
    header.overflow = strip.overflow;
    if (header == m_header)
        return;
    m_header = header;
    emit headerChanged();
}

// m_group is a copy from when it was set, so the entry in the app's list wins and brings later
// edits with it. The copy serves while the list does not contain the id.
GroupDTO GroupDetailModel::currentGroup() const
{
    for (const GroupDTO &known : m_s.app->groups()) {
        if (known.id == m_group.id)
            return known;
    }
    return m_group;
}

void GroupDetailModel::setShowing(bool showing)
{
    if (showing == m_showing)
        return;
    m_showing = showing;
    emit showingChanged();
    if (m_showing) {
        // Both results depend on the clock as well as on data, and no timer here renews them. A
        // page shown again after midnight needs another day's lunch, and positions have aged
        // meanwhile.
        updatePresence();
        updateTodayLunchId();
        if (!m_group.id.isEmpty())
            detach(m_s.history->load(m_group.id, kHistoryDepth, false, m_s.app->api()),
                "loading a group's lunches");
    }
    // Hiding ends the follow and clears today's lunch; showing starts one if an id is known. If
    // updateTodayLunchId() has just restarted it, this call simply replaces that follow.
    restartFollow();
}

void GroupDetailModel::onHistoryChanged()
{
    updatePastLunches();
    updateTodayLunchId();
}

void GroupDetailModel::updateTodayLunchId()
{
    const std::optional<QString> id = qvn::todayLunchId(
        m_s.history->byGroup().value(m_group.id), APIClient::dayString(clockNow(*m_s.clock)));
    if (id == m_todayLunchId)
        return;
    m_todayLunchId = id;
    emit todayLunchIdChanged();
    // A changed id ends the old follow even when the new value is none.
    restartFollow();
}

// ---- following today's lunch ----

void GroupDetailModel::restartFollow()
{
    // The old follow ends before a number is drawn for the next. The counter lives outside
    // m_follow, so resetting that struct does not bring numbers back: if follow 4 is still loading
    // when 5 starts, the answer tagged 4 no longer matches.
    stopFollow();
    if (!m_showing || !m_todayLunchId) {
        setToday(std::nullopt);
        return;
    }
    m_follow.generation = ++m_generations;
    m_follow.lunchId = *m_todayLunchId;
    m_follow.channel = QStringLiteral("food:session_") + *m_todayLunchId;
    load(m_follow.generation);
}

void GroupDetailModel::stopFollow()
{
    // Only this follow's handler goes: the channel stays subscribed while others listen on it.
    if (m_follow.token && m_app)
        m_app->realtime().removeHandler(m_follow.channel, *m_follow.token);
    m_follow = Follow {};
}

void GroupDetailModel::listen(quint64 generation)
{
    // The realtime client holds these callbacks beyond this call, so they go through a QPointer
    // and carry the generation they were made for.
    QPointer<GroupDetailModel> self(this);
    const QUuid token = QUuid::createUuid();
    m_follow.token = token;
    RealtimeClient &realtime = m_s.app->realtime();
    // The payload does not matter: any message means the session changed.
    realtime.addHandler(
        m_follow.channel, token,
        [self, generation](const QByteArray &) {
            if (self)
                self->onMessage(generation);
        },
        [self, generation] {
            if (self && generation == self->m_follow.generation)
                emit self->followListening();
        });
    realtime.connect();
    realtime.subscribeChannel(m_follow.channel);
}

// Loads of one follow never overlap. A message during a load only sets a flag, because the answer
// under way may predate the change; three messages in that time lead to one further load, not
// three.
void GroupDetailModel::onMessage(quint64 generation)
{
    if (generation != m_follow.generation)
        return;
    if (m_follow.loading)
        m_follow.again = true;
    else
        load(generation);
}

void GroupDetailModel::load(quint64 generation)
{
    // Both flags are set before the coroutine starts. Clearing "again" here means only messages
    // arriving after this load began ask for another.
    m_follow.loading = true;
    m_follow.again = false;
    detach(runLoad(generation), "loading today's lunch");
}

QCoro::Task<void> GroupDetailModel::runLoad(quint64 generation)
{
    QPointer<GroupDetailModel> self(this);
    // Copied because m_follow can be replaced while the request is pending.
    const QString id = m_follow.lunchId;
    std::optional<NavLonLat> near;
    if (m_s.currentLocation) {
        if (const std::optional<MyLocation> here = m_s.currentLocation())
            near = NavLonLat { here->lon, here->lat };
    }
    std::optional<FoodSessionSnapshot> snapshot;
    try {
        snapshot = co_await m_app->api().foodSession(id, near);
    } catch (...) {
        snapshot.reset(); // the block goes until a good answer
    }
    // The model may have been destroyed during the request, so no member is touched until this
    // test has passed.
    if (!self)
        co_return;
    self->applyLoad(generation, std::move(snapshot));
}

void GroupDetailModel::applyLoad(quint64 generation, std::optional<FoodSessionSnapshot> snapshot)
{
    if (generation != m_follow.generation)
        return; // a follow that ended writes nothing
    setToday(std::move(snapshot));
    m_follow.loading = false;
    emit todayLoaded();
    // The first answer leads to listening, even if that load failed, so a later message can still
    // bring the lunch back. Later answers find the token set and load again only if a message came
    // in meanwhile.
    if (!m_follow.token)
        listen(generation);
    else if (m_follow.again)
        load(generation);
}

void GroupDetailModel::setToday(std::optional<FoodSessionSnapshot> today)
{
    if (today == m_today)
        return;
    // The three getters read m_today, so their old results must be taken before it is replaced.
    const bool wasShown = hasDestination();
    const QString oldName = destinationName();
    const QString oldHours = destinationHours();
    m_today = std::move(today);
    // Only what the block displays counts: a new snapshot with the same destination name and hours
    // is stored without this signal.
    if (wasShown != hasDestination() || oldName != destinationName() || oldHours != destinationHours())
        emit todayChanged();
    // The sentence about who is near depends on the destination's canteen, so presence follows
    // even when the signal above was not sent.
    updatePresence();
}

// Yields a destination only if it has both a name to show and a place to navigate to.
// guideMeThere() relies on this when it dereferences destination() without a test.
std::optional<FoodDestinationDTO> GroupDetailModel::destination() const
{
    if (!m_today || !m_today->extras.destination)
        return std::nullopt;
    const FoodDestinationDTO &destination = *m_today->extras.destination;
    if (!destination.displayName() || !destination.destination())
        return std::nullopt;
    return destination;
}

bool GroupDetailModel::hasDestination() const
{
    return destination().has_value();
}

QString GroupDetailModel::destinationName() const
{
    const std::optional<FoodDestinationDTO> shown = destination();
    return shown ? shown->displayName().value_or(QString()) : QString();
}

QString GroupDetailModel::destinationHours() const
{
    const std::optional<FoodDestinationDTO> shown = destination();
    // Opening hours come from a canteen only; a destination without one is still shown, with empty
    // hours.
    if (!shown || !shown->canteen)
        return {};
    return shown->canteen->openingHours.value_or(QString());
}

void GroupDetailModel::guideMeThere()
{
    const std::optional<FoodDestinationDTO> shown = destination();
    if (shown && m_app)
        m_app->navigate(*shown->destination());
}

// ---- presence ----

GroupPresence::Inputs GroupDetailModel::presenceInputs() const
{
    GroupPresence::Inputs inputs;
    inputs.memberIds = currentGroup().effectiveMemberIds();
    inputs.positions = m_s.positions ? m_s.positions->friendLocations() : QHash<QString, FriendLocation> {};
    if (const std::optional<MeDTO> &me = m_s.app->me()) {
        inputs.myId = me->id;
        // The location callback is optional, and it may also return nothing; in both cases the
        // user's own position is left out.
        const std::optional<MyLocation> here = m_s.currentLocation ? m_s.currentLocation() : std::nullopt;
        if (here) {
            FriendLocation own;
            own.lon = here->lon;
            own.lat = here->lat;
            own.levelId = here->levelId;
            own.building = here->building;
            own.accuracyM = here->accuracyM;
            // The position's time is in seconds, so 1.5 becomes 1500 milliseconds.
            own.timestamp
                = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(here->timestamp * 1000)), Qt::UTC);
            inputs.positions = GroupPresence::withOwnPosition(std::move(inputs.positions), me->id, own);
        }
    }
    QPointer<AppModel> app = m_app;
    // Captures the guarded app pointer rather than this object, and finds nobody once the app is
    // gone.
    inputs.lookup = [app](const QString &id) { return app ? app->user(id) : std::nullopt; };
    inputs.now = clockNow(*m_s.clock);
    inputs.box = m_s.campusBox;
    return inputs;
}

void GroupDetailModel::updatePresence()
{
    // Presence and the sentence about who is near share one set of inputs, so both judge the same
    // positions at the same moment.
    const GroupPresence::Inputs inputs = presenceInputs();
    std::optional<GroupPresence> presence = GroupPresence::compute(inputs);
    const std::optional<FoodDestinationDTO> shown = destination();
    const QString near
        = shown ? namesNearSentence(GroupPresence::namesNear(shown->canteen, inputs)) : QString();
    if (presence == m_presence && near == m_namesNear)
        return;
    m_presence = std::move(presence);
    m_namesNear = near;
    emit presenceChanged();
}

QString GroupDetailModel::hereText() const
{
    // Covers both no presence at all and a presence counting zero; otherwise 2 present out of 5
    // reads "2 of 5 here".
    if (!m_presence || m_presence->here < 1)
        return QStringLiteral("Nobody here right now");
    return QStringLiteral("%1 of %2 here").arg(m_presence->here).arg(m_presence->total);
}

QString GroupDetailModel::presenceText() const
{
    const std::optional<QString> summary = m_presence ? m_presence->summary() : std::nullopt;
    return summary.value_or(
        QStringLiteral("Nobody in this group has shared a position in the last 15 minutes."));
}

// ---- past lunches ----

void GroupDetailModel::updatePastLunches()
{
    // The verdict and the rows come from this one list, so they describe the same lunches.
    const QList<FoodLunchDTO> decided = m_s.history->decidedLunches(m_group.id);
    const QString verdict = GroupPresence::lunchVerdict(decided).value_or(QString());
    QPointer<AppModel> app = m_app;
    const UserLookup lookup = [app](const QString &id) { return app ? app->user(id) : std::nullopt; };
    GroupLunchHistory *history = m_s.history;
    // The plain pointer is enough, as the label function is used only while the rows are built
    // below.
    const auto dayLabel = [history](const FoodLunchDTO &lunch) { return history->dayLabel(lunch); };
    QVariantList rows;
    for (const PastLunchRow &row :
        pastLunchRows(decided, currentGroup().memberIds.size(), lookup, dayLabel)) {
        QVariantList voters;
        for (const UserDTO &voter : row.yesVoters)
            voters.append(userVariant(voter));
        // Missing optional texts become empty strings, so the view receives a string under each of
        // these keys.
        rows.append(QVariantMap {
            { QStringLiteral("id"), row.lunchId },
            { QStringLiteral("canteenName"), row.canteenName },
            { QStringLiteral("dayLabel"), row.dayLabel.value_or(QString()) },
            { QStringLiteral("voters"), voters },
            { QStringLiteral("voteText"), row.voteText.value_or(QString()) },
            { QStringLiteral("resultLabel"), row.resultLabel.value_or(QString()) },
            { QStringLiteral("dividerAbove"), row.dividerAbove },
        });
    }
    if (verdict == m_verdict && rows == m_pastLunches)
        return;
    m_verdict = verdict;
    m_pastLunches = rows;
    emit pastLunchesChanged();
}

// ---- pull to refresh ----

void GroupDetailModel::refresh()
{
    if (m_refreshing)
        return;
    setRefreshing(true);
    // The group id is copied when the refresh starts, so switching groups meanwhile does not
    // change which history is loaded.
    detach(
        [](QPointer<GroupDetailModel> self, AppModel *app, GroupLunchHistory *history,
            QString groupId) -> QCoro::Task<void> {
            co_await app->refreshSocial();
            if (!self)
                co_return;
            co_await history->load(groupId, kHistoryDepth, true, app->api());
            // Tested after each wait, since the model can go during either one; a destroyed model
            // has no flag left to clear.
            if (!self)
                co_return;
            self->setRefreshing(false);
        }(QPointer<GroupDetailModel>(this), m_s.app, m_s.history, m_group.id),
        "refreshing a group's page");
}

void GroupDetailModel::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    emit refreshingChanged();
}

} // namespace qvn

#include "moc_groupdetailmodel.cpp"
