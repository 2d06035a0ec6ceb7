// SPDX-License-Identifier: MIT
#include "navigate/navdetailcontent.h"

#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/friendlocationsource.h"
#include "core/types/avatarpose.h"
#include "core/types/jsoncodec.h"
#include "map/mappalette.h"
#include "navigate/detaildestination.h"
#include "navigate/friendplaceline.h"
#include "navigate/friendshere.h"
#include "navigate/navigatemodel.h"
#include "navigate/navigatescreen.h"
#include "navigate/relativeage.h"
#include "navigate/roomdetailtexts.h"
#include "navigate/walkfact.h"
#include "venue/store/venuestore.h"

#include <QStringList>

namespace qvn {

namespace {

// A user's avatar record as the avatar view reads it (wire key names), or null without one.
QVariant avatarJson(const std::optional<AvatarDTO> &avatar)
{
    return avatar ? encodeJson(*avatar).toObject().toVariantMap() : QVariant();
}

QVariantMap pillMap(const QString &text, const QString &kind, const QString &symbol)
{
    return { { QStringLiteral("text"), text }, { QStringLiteral("kind"), kind },
        { QStringLiteral("symbol"), symbol } };
}

QVariantMap pillMap(const DetailPill &pill)
{
    return pillMap(pill.text, pill.kind, pill.symbol);
}

QVariantMap factMap(const QString &symbol, const QString &text)
{
    return { { QStringLiteral("symbol"), symbol }, { QStringLiteral("text"), text } };
}

// Absent text leaves the key out altogether, so a reader of the map can tell a missing value from
// an empty one.
void putText(QVariantMap &map, const QString &key, const std::optional<QString> &text)
{
    if (text)
        map.insert(key, *text);
}

// Only the title is certain to be there; the other keys appear when the destination has them.
// Longitude and latitude are tested separately, so one can be present without the other.
QVariantMap destinationMap(const Destination &d)
{
    QVariantMap map { { QStringLiteral("title"), d.title } };
    putText(map, QStringLiteral("subtitle"), d.subtitle);
    putText(map, QStringLiteral("roomId"), d.roomId);
    putText(map, QStringLiteral("poiId"), d.poiId);
    putText(map, QStringLiteral("roomCode"), d.roomCode);
    putText(map, QStringLiteral("building"), d.building);
    putText(map, QStringLiteral("levelId"), d.levelId);
    if (d.lon)
        map.insert(QStringLiteral("lon"), *d.lon);
    if (d.lat)
        map.insert(QStringLiteral("lat"), *d.lat);
    return map;
}

// Skips empty parts so that no separator is left dangling: "Lab" and "Main" give "Lab · Main",
// while "Lab" and an empty string give just "Lab".
QString joinPresent(const QStringList &parts)
{
    QStringList present;
    for (const QString &part : parts)
        if (!part.isEmpty())
            present.append(part);
    return present.join(QStringLiteral(" · "));
}

/// Now on the screen's clock; without one no time is known (ages are left out).
QDateTime clockTime(const Clock *clock)
{
    // The clock counts seconds, hence the factor 1000 to reach milliseconds. Without a clock the
    // result is an invalid QDateTime.
    return clock ? QDateTime::fromMSecsSinceEpoch(qint64(clock->now() * 1000), Qt::UTC) : QDateTime();
}

} // namespace

NavDetailContent::NavDetailContent(QObject *parent)
    : QObject(parent)
{
}

// Cancels the pending clock call, which would otherwise stay registered with a clock that this
// object does not own.
NavDetailContent::~NavDetailContent()
{
    stopTick();
}

// Moves all subscriptions and the age timer from one screen to the next. The tick has to be
// stopped before m_clock is replaced, because its handle belongs to the old clock and has to be
// cancelled there.
void NavDetailContent::setScreen(NavigateScreen *screen)
{
    if (m_screen == screen)
        return;
    stopTick();
    // The connections come from several senders (model, venue store, friend source, app model), so
    // they are kept in a list and cut one by one.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_screen = screen;
    m_clock = screen ? screen->services().clock : nullptr;
    // These signals stand for the data that build reads. If build starts to read something else,
    // its change signal belongs here too; otherwise the new value appears only with the next
    // refresh that something else causes.
    if (NavigateModel *model = screen ? screen->model() : nullptr) {
        const auto again = [this] { refresh(); };
        m_connections << connect(model, &NavigateModel::selectionChanged, this, again)
                      << connect(model, &NavigateModel::occupancyChanged, this, again)
                      << connect(model, &NavigateModel::canteenImagesChanged, this, again)
                      << connect(model, &NavigateModel::levelFeaturesChanged, this, again)
                      << connect(&model->venue(), &VenueStore::indexChanged, this, again);
        if (FriendLocationSource *friends = model->friendSource())
            m_connections << connect(friends, &FriendLocationSource::changed, this, again);
        if (AppModel *app = model->app())
            m_connections << connect(app, &AppModel::friendsChanged, this, again);
    }
    emit screenChanged();
    // Runs even while the card is hidden; only the periodic tick depends on being shown.
    refresh();
    scheduleTick();
}

// Hiding stops the tick but not the signals, so the content still follows the model. The ages in
// the texts do go stale meanwhile, which is why showing refreshes at once and does not wait a full
// interval for the first tick.
void NavDetailContent::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (shown) {
        refresh();
        scheduleTick();
    } else {
        stopTick();
    }
}

// The whole map is rebuilt and replaced, so keys of an earlier kind of selection cannot linger.
// Equal content is dropped without a signal, which keeps a tick that changes no text from updating
// the view.
void NavDetailContent::refresh()
{
    QVariantMap next = build();
    if (next == m_content)
        return;
    m_content = std::move(next);
    emit contentChanged();
}

// Arms a single delayed call, which arms the next one when it fires. A set m_tick means that a
// call is pending, so calling this repeatedly never starts a second chain. Nothing is armed while
// hidden or without a clock.
void NavDetailContent::scheduleTick()
{
    if (!m_shown || !m_clock || m_tick)
        return;
    // The callback holds a guarded pointer, so it does nothing if this object is gone when it
    // fires.
    QPointer<NavDetailContent> self(this);
    m_tick = m_clock->callAfter(kRelativeAgeRefreshS, [self] {
        if (!self)
            return;
        // The handle has to be cleared before scheduleTick, which returns early while one is set;
        // without this line the ages would be refreshed once and then never again by the timer.
        self->m_tick.reset();
        self->refresh();
        self->scheduleTick();
    });
}

// May be called with nothing pending. The handle is cleared in either case, so that a later
// scheduleTick can arm again.
void NavDetailContent::stopTick()
{
    if (m_tick && m_clock)
        m_clock->cancel(*m_tick);
    m_tick.reset();
}

// Picks the builder for the kind of selection. Without a model or a selection the map holds just
// an empty `kind`. The helpers below use m_screen and its model unchecked and rely on the test
// made here.
QVariantMap NavDetailContent::build() const
{
    NavigateModel *model = m_screen ? m_screen->model() : nullptr;
    if (!model || !model->selection())
        return { { QStringLiteral("kind"), QString() } };
    const NavSelection &selection = *model->selection();
    if (selection.asUnit())
        return unitContent(selection);
    if (selection.asPlace())
        return placeContent(selection);
    if (selection.asCanteen())
        return canteenContent(selection);
    // Reached when no other kind matched, and friendContent dereferences the friend without a
    // test. A new kind of selection therefore has to be handled above this line.
    return friendContent(selection);
}

QString NavDetailContent::levelName(const QString &levelId) const
{
    return m_screen->model()->venue().levelName(levelId);
}

// Returns a list of one fact or none, so that callers can append it directly: appending a list
// adds its elements, and an empty one adds nothing.
QVariantList NavDetailContent::walkFacts(std::optional<double> lon, std::optional<double> lat) const
{
    const auto fact = walkFact(m_screen->model()->referencePoint(), lon, lat);
    return fact ? QVariantList { factMap(fact->symbol, fact->text) } : QVariantList {};
}

// Adds the keys that all kinds of selection share: the kind, the destination for the action
// buttons and the look-around point. `offersLookAround` says whether the kind has the feature at
// all, and `hasLookAround` whether a point was found for this selection.
void NavDetailContent::addFrame(
    QVariantMap &content, const NavSelection &selection, bool offersLookAround) const
{
    std::optional<FriendLocation> fix;
    QString friendName;
    NavigateModel *model = m_screen->model();
    // Only a friend needs a position and a name from outside the selection; for the other kinds
    // both stay empty. A friend who is not sharing has no entry in the locations and leaves `fix`
    // empty as well.
    if (const auto *who = selection.asFriend()) {
        if (FriendLocationSource *friends = model->friendSource()) {
            // Held in a local so that the iterator and the end it is compared with belong to the
            // same map.
            const auto all = friends->friendLocations();
            if (const auto it = all.constFind(who->userId); it != all.cend())
                fix = *it;
        }
        if (AppModel *app = model->app())
            if (const auto user = app->user(who->userId))
                friendName = user->shownName();
    }
    const auto destination = detailDestination(selection, fix, friendName);
    const auto point = detailLookAroundPoint(selection, fix);
    content.insert(QStringLiteral("kind"), selection.kindName());
    content.insert(QStringLiteral("showActions"), destination.has_value());
    content.insert(
        QStringLiteral("destination"), destination ? destinationMap(*destination) : QVariantMap {});
    content.insert(QStringLiteral("offersLookAround"), offersLookAround);
    content.insert(QStringLiteral("hasLookAround"), point.has_value());
    // Zero is only a filler and also a valid coordinate, so `hasLookAround` has to be checked
    // before the pair is used.
    content.insert(QStringLiteral("lookAroundLon"), point ? point->lon : 0.0);
    content.insert(QStringLiteral("lookAroundLat"), point ? point->lat : 0.0);
}

// Describes a room from three sources: the feature in the selection, the venue index for the
// names, and the model's occupancy, which may be missing.
QVariantMap NavDetailContent::unitContent(const NavSelection &selection) const
{
    NavigateModel *model = m_screen->model();
    const NavSelection::Unit &unit = *selection.asUnit();
    const NavFeature &feature = unit.feature;
    const VenueStore &venue = model->venue();
    QVariantMap content;
    addFrame(content, selection, true);

    // The label of the venue's room type takes precedence over the feature's own use type. If
    // neither exists the label is empty, and joinPresent leaves it out of the subtitle.
    QString typeLabel = feature.useType.value_or(QString());
    if (venue.index() && venue.index()->roomTypes) {
        const auto it = venue.index()->roomTypes->constFind(feature.typeKey);
        if (it != venue.index()->roomTypes->cend() && it->label)
            typeLabel = *it->label;
    }
    const auto building = unit.building ? venue.building(unit.building) : std::nullopt;
    content.insert(QStringLiteral("symbol"),
        MapPalette::symbol(feature.typeKey).value_or(QStringLiteral("door.left.hand.open")));
    // The room code is preferred, then the name, then the plain word "Room".
    content.insert(
        QStringLiteral("title"), feature.code.value_or(feature.name.value_or(QStringLiteral("Room"))));
    content.insert(
        QStringLiteral("subtitle"), joinPresent({ typeLabel, building ? building->name : QString() }));
    content.insert(QStringLiteral("photoCode"), feature.code.value_or(QString()));

    // The order of the pills is fixed: floor, occupancy, then the time until which the room is
    // free.
    QVariantList pills { pillMap(QStringLiteral("Floor ") + levelName(unit.levelId), QStringLiteral("tint"),
        QStringLiteral("square.3.layers.3d")) };
    const auto occupancy = model->occupancyForFeature(feature);
    // Appended even without occupancy data; occupancyBandPill then receives no band and decides
    // what to show.
    pills.append(pillMap(occupancyBandPill(occupancy ? std::optional(occupancy->band) : std::nullopt)));
    if (occupancy)
        if (const auto until = freeUntilText(occupancy->freeUntil))
            pills.append(pillMap(*until, QStringLiteral("neutral"), QStringLiteral("clock")));
    content.insert(QStringLiteral("pills"), pills);

    // A summary exists only if there is occupancy, so testing `summary` also covers the uses of
    // `occupancy` below. An estimated value gets the chart symbol, any other source the wifi
    // symbol. Without a summary the map is empty.
    const auto summary = occupancy ? occupancy->summaryLine() : std::nullopt;
    content.insert(QStringLiteral("summaryPill"),
        summary ? pillMap(*summary, QStringLiteral("neutral"),
            occupancy->source == QStringLiteral("estimate") ? QStringLiteral("chart.bar")
                                                            : QStringLiteral("wifi"))
                : QVariantMap {});
    // Stays empty unless there is a summary and a wifi time that parses. The age is measured
    // against the screen's clock, so it moves on with each tick.
    QString live;
    if (summary && occupancy->wifiAsOf)
        if (const auto asOf = strictInternetDateTime(*occupancy->wifiAsOf))
            live = QStringLiteral("Live data · ") + relativeAgeText(*asOf, clockTime(m_clock));
    content.insert(QStringLiteral("liveLine"), live);

    QVariantList facts;
    if (const auto seats = seatsText(feature.seats))
        facts.append(factMap(QStringLiteral("chair.fill"), *seats));
    if (const auto area = areaText(feature.areaM2))
        facts.append(factMap(QStringLiteral("ruler"), *area));
    const auto centre = feature.center();
    facts.append(walkFacts(centre ? std::optional(centre->lon) : std::nullopt,
        centre ? std::optional(centre->lat) : std::nullopt));
    content.insert(QStringLiteral("facts"), facts);
    return content;
}

// Describes a search hit. The floor pill appears only when the hit names a level, and the address
// and floor count only when it is a building known to the venue.
QVariantMap NavDetailContent::placeContent(const NavSelection &selection) const
{
    NavigateModel *model = m_screen->model();
    const SearchHitDTO &hit = *selection.asPlace();
    QVariantMap content;
    addFrame(content, selection, true);
    content.insert(QStringLiteral("symbol"), symbolName(hit));
    content.insert(QStringLiteral("title"), hit.title);
    content.insert(QStringLiteral("subtitle"), model->hitSubtitle(hit));
    QVariantList pills;
    if (hit.levelId)
        pills.append(pillMap(QStringLiteral("Floor ") + levelName(*hit.levelId), QStringLiteral("tint"),
            QStringLiteral("square.3.layers.3d")));
    content.insert(QStringLiteral("pills"), pills);

    QVariantList facts;
    if (hit.type == QStringLiteral("building")) {
        // A building hit without a building code carries it in its id: "building:A1" becomes "A1".
        // If the venue does not know the code, both facts are left out.
        QString code = hit.building.value_or(hit.id);
        if (!hit.building)
            code.remove(QStringLiteral("building:"));
        if (const auto building = model->venue().building(code)) {
            if (building->address)
                facts.append(factMap(QStringLiteral("mappin.and.ellipse"), *building->address));
            facts.append(factMap(QStringLiteral("square.3.layers.3d"),
                QString::number(building->levels.size()) + QStringLiteral(" floors")));
        }
    }
    // Applies to places of all types, not just buildings.
    facts.append(walkFacts(hit.lon, hit.lat));
    content.insert(QStringLiteral("facts"), facts);
    return content;
}

QVariantMap NavDetailContent::canteenContent(const NavSelection &selection) const
{
    NavigateModel *model = m_screen->model();
    const CanteenDTO &canteen = *selection.asCanteen();
    QVariantMap content;
    addFrame(content, selection, true);
    content.insert(QStringLiteral("symbol"), QStringLiteral("fork.knife"));
    content.insert(QStringLiteral("title"), canteen.name);
    content.insert(QStringLiteral("subtitle"),
        joinPresent({ canteen.building.value_or(QString()), canteen.level.value_or(QString()) }));
    // The subtitle has already merged building and level into one text, so both are also passed on
    // separately.
    content.insert(QStringLiteral("building"), canteen.building.value_or(QString()));
    content.insert(QStringLiteral("level"), canteen.level.value_or(QString()));
    content.insert(QStringLiteral("canteen"),
        QVariantMap { { QStringLiteral("id"), canteen.id }, { QStringLiteral("name"), canteen.name } });

    QVariantList pills;
    // The outer test asks whether the opening state is known, the inner one what it is. An unknown
    // state gives no pill, not "Closed".
    if (canteen.openNow)
        pills.append(*canteen.openNow ? pillMap(QStringLiteral("Open now"), QStringLiteral("green"),
                         QStringLiteral("checkmark.circle.fill"))
                                      : pillMap(QStringLiteral("Closed"), QStringLiteral("red"),
                                          QStringLiteral("xmark.circle.fill")));
    content.insert(QStringLiteral("pills"), pills);

    const AppConfig config = model->app() ? model->app()->api().config() : AppConfig::current();
    // The canteen's own photo comes first. The picture of a dish is tried only when there is no
    // such photo or its address does not resolve, and an id without a dish picture yields an empty
    // text, which counts as none.
    const auto own = canteen.photo ? config.resolveURL(canteen.photo->url) : std::nullopt;
    const auto dishText = model->canteenImages().value(canteen.id);
    const auto dish = !own && !dishText.isEmpty() ? config.resolveURL(dishText) : std::nullopt;
    // `own` can be set only if the canteen has a photo, so the photo can be dereferenced in this
    // branch.
    if (own) {
        content.insert(QStringLiteral("photoUrl"), own->toString(QUrl::FullyEncoded));
        content.insert(QStringLiteral("photoHeight"), 170);
        content.insert(QStringLiteral("photoPlaceholder"), QStringLiteral("photo"));
        content.insert(QStringLiteral("photoName"),
            canteen.photo->alt.value_or(QStringLiteral("Photo of ") + canteen.name));
        content.insert(QStringLiteral("photoCredit"), canteen.photo->credit.value_or(QString()));
    } else if (dish) {
        content.insert(QStringLiteral("photoUrl"), dish->toString(QUrl::FullyEncoded));
        content.insert(QStringLiteral("photoHeight"), 150);
        content.insert(QStringLiteral("photoPlaceholder"), QStringLiteral("fork.knife"));
        content.insert(QStringLiteral("photoName"), QStringLiteral("Photo of a dish at ") + canteen.name);
        content.insert(QStringLiteral("photoCredit"), QString());
    } else {
        // Without a picture only the empty address is set and the other photo keys are absent, so
        // a reader tests `photoUrl` first.
        content.insert(QStringLiteral("photoUrl"), QString());
    }

    QVariantList facts;
    if (canteen.openingHours)
        facts.append(factMap(QStringLiteral("clock"), *canteen.openingHours));
    facts.append(walkFacts(canteen.lon, canteen.lat));
    content.insert(QStringLiteral("facts"), facts);

    QVariantList here;
    // Needs both the people from the app model and their positions from the friend source. If
    // either is missing the list stays empty, but its key is still set.
    if (model->app() && model->friendSource()) {
        // Read once, so that choosing the friends and writing their ages use the same moment.
        const QDateTime now = clockTime(m_clock);
        for (const FriendHere &friendHere : friendsHere(canteen.building, canteen.level,
                 model->app()->friends(), model->friendSource()->friendLocations(), now))
            here.append(QVariantMap { { QStringLiteral("userId"), friendHere.user.id },
                { QStringLiteral("name"), friendHere.user.shownName() },
                { QStringLiteral("photoUrl"), friendHere.user.photoUrl.value_or(QString()) },
                { QStringLiteral("avatar"), avatarJson(friendHere.user.avatar) },
                { QStringLiteral("pose"), rawValue(avatarPoseOrIdle(friendHere.fix.poseId)) },
                { QStringLiteral("ago"), relativeAgeText(friendHere.fix.timestamp, now) } });
    }
    content.insert(QStringLiteral("friendsHere"), here);
    return content;
}

// Works with what is known: the user and the position are looked up independently, and either can
// be missing.
QVariantMap NavDetailContent::friendContent(const NavSelection &selection) const
{
    NavigateModel *model = m_screen->model();
    const QString userId = selection.asFriend()->userId;
    QVariantMap content;
    addFrame(content, selection, false);
    const auto user = model->app() ? model->app()->user(userId) : std::nullopt;
    std::optional<FriendLocation> fix;
    if (FriendLocationSource *friends = model->friendSource()) {
        const auto all = friends->friendLocations();
        if (const auto it = all.constFind(userId); it != all.cend())
            fix = *it;
    }
    // The title falls back to "Friend", whereas `friendName` stays empty, which shows that the
    // name is not known.
    content.insert(QStringLiteral("title"), user ? user->shownName() : QStringLiteral("Friend"));
    content.insert(QStringLiteral("friendName"), user ? user->shownName() : QString());
    content.insert(QStringLiteral("photoUrlOfUser"), user ? user->photoUrl.value_or(QString()) : QString());
    content.insert(QStringLiteral("avatarOfUser"), avatarJson(user ? user->avatar : std::nullopt));
    content.insert(QStringLiteral("pose"), rawValue(avatarPoseOrIdle(fix ? fix->poseId : std::nullopt)));
    // Having a position is what counts as sharing. `placeLine` and `updated` exist only in that
    // case.
    content.insert(QStringLiteral("sharing"), fix.has_value());
    if (fix) {
        const VenueStore &venue = model->venue();
        // The line is composed elsewhere, so it gets two lookups into the venue: one from building
        // code to name, which gives none for an unknown building, and one from level id to level
        // name.
        content.insert(QStringLiteral("placeLine"),
            friendPlaceLine(
                *fix,
                [&venue](const QString &code) -> std::optional<QString> {
                    const auto building = venue.building(code);
                    return building ? std::optional(building->name) : std::nullopt;
                },
                [&venue](const QString &levelId) { return venue.levelName(levelId); }));
        content.insert(QStringLiteral("updated"),
            QStringLiteral("Updated ") + relativeAgeText(fix->timestamp, clockTime(m_clock)));
    }
    return content;
}

} // namespace qvn

#include "moc_navdetailcontent.cpp"
