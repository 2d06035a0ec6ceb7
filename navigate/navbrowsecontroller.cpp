// SPDX-License-Identifier: MIT
#include "navigate/navbrowsecontroller.h"

#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/async.h"
#include "map/mapscene.h"
#include "navigate/canteenorder.h"
#include "navigate/navigatemodel.h"
#include "navigate/navigatescreen.h"
#include "navigate/navtexts.h"
#include "navigate/placecardtexts.h"
#include "venue/store/venuestore.h"

#include <QUuid>
#include <QVariantMap>

namespace qvn {

namespace {

// Zoom that openCanteen asks the camera for. The comment on openCanteen in the header repeats the
// number, so the two change together.
constexpr double kCanteenZoom = 18.5;
// Upper bound shared by the free-for menu and setFreeForHours, so that every option the menu
// offers passes the clamp unchanged.
constexpr int kMaxFreeForHours = 3;

// Fills all nine keys whichever list the card is for, so both lists have the same shape.
// `imageURL` and `roomPhotoCode` start empty, and each builder overwrites the one that belongs to
// its list. Without a pill the text is empty and the kind falls back to neutral.
QVariantMap card(const QString &id, const QString &title, const QString &subtitle, const QString &meta,
    const QString &symbol, const std::optional<NavPill> &pill)
{
    return QVariantMap { { QStringLiteral("id"), id }, { QStringLiteral("title"), title },
        { QStringLiteral("subtitle"), subtitle }, { QStringLiteral("meta"), meta },
        { QStringLiteral("imageURL"), QString() }, { QStringLiteral("roomPhotoCode"), QString() },
        { QStringLiteral("symbol"), symbol }, { QStringLiteral("pillText"), pill ? pill->text : QString() },
        { QStringLiteral("pillKind"), int(pill ? pill->kind : NavPillKind::neutral) } };
}

} // namespace

NavBrowseController::NavBrowseController(QObject *parent)
    : QObject(parent)
{
}

// Makes the model's signals lead to refresh. The model and the app are looked up once, here: a
// screen that has no model at this moment gets no connections, only the refresh at the end.
void NavBrowseController::setScreen(NavigateScreen *screen)
{
    // Setting the same screen again must stop here, or each signal would be connected twice and
    // refresh would run twice for it.
    if (screen == m_screen)
        return;
    if (m_screen)
        m_screen->disconnect(this);
    m_screen = screen;
    if (m_screen && m_screen->model()) {
        NavigateModel *m = m_screen->model();
        // The braced list deduces a single element type, so a signal added here must have the same
        // signature as the others. What refresh reads from the model and is not listed here would
        // show only after some other signal.
        for (auto signal : { &NavigateModel::canteensChanged, &NavigateModel::canteenImagesChanged,
                 &NavigateModel::foodLoadingChanged, &NavigateModel::foodErrorChanged,
                 &NavigateModel::allStudyRoomsChanged, &NavigateModel::studyRoomsChanged,
                 &NavigateModel::studySortChanged, &NavigateModel::studyFreeForHoursChanged,
                 &NavigateModel::studyListAsOfChanged, &NavigateModel::studyLoadingChanged })
            connect(m, signal, this, &NavBrowseController::refresh);
        // The friends list only decides which of the two friends messages is shown.
        if (AppModel *app = m_screen->services().app)
            connect(app, &AppModel::friendsChanged, this, &NavBrowseController::refresh);
    }
    emit screenChanged();
    refresh();
}

// The screen's own code wins; without a screen, or with an empty code, the app configuration's
// code is used. The button title and goToDefaultBuilding both ask here, so the label names the
// building that is opened.
QString NavBrowseController::defaultBuildingCode() const
{
    const QString code = m_screen ? m_screen->services().defaultBuildingCode : QString();
    return code.isEmpty() ? AppConfig::current().defaultBuildingCode : code;
}

// Builds a complete new View from the model, compares it with the current one and swaps it in.
// Nothing is patched in place, so a field left unset here falls back to its default instead of
// keeping an old value.
void NavBrowseController::refresh()
{
    View v;
    const NavigateModel *m = m_screen ? m_screen->model() : nullptr;
    if (m) {
        // The order of the tests matters. After a failed reload the model can hold both an error
        // and its earlier canteens; the error wins, and the cards stay empty because they are
        // built only for "list".
        if (m->foodLoading())
            v.canteenState = QStringLiteral("loading");
        else if (m->foodError())
            v.canteenState = QStringLiteral("error");
        else if (m->canteens().isEmpty())
            v.canteenState = QStringLiteral("empty");
        else
            v.canteenState = QStringLiteral("list");
        v.foodError = m->foodErrorText();
        v.allClosed = v.canteenState == u"list" && allCanteensClosed(m->canteens());
        if (v.canteenState == u"list")
            v.canteenCards = buildCanteenCards();

        // The unfiltered rooms are tested before the filtered ones to tell the two empty cases
        // apart: no rooms at all is "none", while 12 rooms of which 0 pass the minimum is
        // "filtered".
        if (m->studyLoading())
            v.studyState = QStringLiteral("loading");
        else if (m->allStudyRooms().isEmpty())
            v.studyState = QStringLiteral("none");
        else if (m->studyRooms().isEmpty())
            v.studyState = QStringLiteral("filtered");
        else
            v.studyState = QStringLiteral("list");
        if (v.studyState == u"list")
            v.studyCards = buildStudyCards();
        v.studySort = studySortName(m->studySort());
        v.sortChipText = studySortDisplayName(m->studySort());
        v.sortSpoken = studySortSpokenLabel(m->studySort());
        v.freeForHours = m->studyFreeForHours();
        // The qualification is needed: inside the class the getter of the same name hides the free
        // function.
        v.freeForChipText = qvn::freeForChipText(v.freeForHours);
        v.freeForSpoken = freeForSpokenLabel(v.freeForHours);
        v.filteredEmptyMessage = studyFilteredEmptyMessage(v.freeForHours);
    }
    v.goToTitle = QStringLiteral("Go to ") + defaultBuildingCode();
    const AppModel *app = m_screen ? m_screen->services().app : nullptr;
    // Only the presence of friends is tested, not whether one of them is sharing. Without an app
    // model the text is the one for no friends.
    v.friendsMessage = app && !app->friends().isEmpty()
        ? QStringLiteral("None of your friends are sharing their location right now. You'll see them "
                         "here as soon as they do.")
        : QStringLiteral("You haven't added any friends yet. Invite someone and you'll see each other on "
                         "the map.");
    // The defaulted comparison covers all fields of View, so a new field takes part by itself. m_v
    // is replaced before the signal, so that bindings read the new values.
    if (v == m_v)
        return;
    m_v = v;
    emit changed();
}

// Needs a screen with a model and does not check for one; refresh calls it only in the "list"
// state, which implies both.
QVariantList NavBrowseController::buildCanteenCards() const
{
    const NavigateModel &m = *m_screen->model();
    const AppModel *app = m_screen->services().app;
    const AppConfig config = app ? app->api().config() : AppConfig::current();
    const NavLonLat ref = m.referencePoint();
    QVariantList cards;
    for (const CanteenDTO &c : m.canteens()) {
        // Without both coordinates the distance is 1e9 m, which reads as no text.
        QVariantMap row = card(c.id, c.name, canteenSubtitle(c), formatDistance(canteenDistanceM(c, ref)),
            QStringLiteral("fork.knife"), canteenPill(c.openNow));
        // The key keeps its empty string when there is no path or when the path does not resolve.
        if (const auto path = canteenImagePath(c, m.canteenImages())) {
            if (const auto url = config.resolveURL(*path))
                row.insert(QStringLiteral("imageURL"), url->toString(QUrl::FullyEncoded));
        }
        cards.append(row);
    }
    return cards;
}

// Has the same precondition as buildCanteenCards and keeps the model's order. The meta text
// depends on the chosen hours and on the time of the list, which is why changes of these two also
// trigger refresh.
QVariantList NavBrowseController::buildStudyCards() const
{
    const NavigateModel &m = *m_screen->model();
    QVariantList cards;
    for (const NavStudyRoom &room : m.studyRooms()) {
        QVariantMap row = card(room.feature.id, studyCardTitle(room.feature),
            studyCardSubtitle(room.feature, m.venue().levelName(room.levelId)),
            studyCardMeta(room, m.studyFreeForHours(), m.studyListAsOf()), studyCardSymbol(room.feature),
            occupancyPill(room.band));
        row.insert(QStringLiteral("roomPhotoCode"), room.feature.code.value_or(QString()));
        cards.append(row);
    }
    return cards;
}

// Returns a pointer to the element, not a copy, so a caller copies what it needs before it does
// anything that may change the list. A result that is not null also proves that the screen and its
// model exist, and the callers rely on that.
const CanteenDTO *NavBrowseController::canteen(const QString &id) const
{
    if (!m_screen || !m_screen->model())
        return nullptr;
    for (const CanteenDTO &c : m_screen->model()->canteens())
        if (c.id == id)
            return &c;
    return nullptr;
}

// Searches the filtered rooms, so a room that the minimum has removed is not found and a tap on
// its old card does nothing.
const NavStudyRoom *NavBrowseController::studyRoom(const QString &id) const
{
    if (!m_screen || !m_screen->model())
        return nullptr;
    for (const NavStudyRoom &room : m_screen->model()->studyRooms())
        if (room.feature.id == id)
            return &room;
    return nullptr;
}

// Both ends are included: 0, 1, 2 and 3 give four entries, where 0 stands for no minimum.
QVariantList NavBrowseController::freeForOptions()
{
    QVariantList options;
    for (int hours = 0; hours <= kMaxFreeForHours; ++hours)
        options.append(QVariantMap {
            { QStringLiteral("value"), hours }, { QStringLiteral("text"), freeForOptionText(hours) } });
    return options;
}

// The value is the name that setStudySort parses back. A new sort order has to be added to this
// list to appear in the menu.
QVariantList NavBrowseController::sortOptions()
{
    QVariantList options;
    for (StudySort sort : { StudySort::best, StudySort::leastBusy, StudySort::closest })
        options.append(QVariantMap { { QStringLiteral("value"), studySortName(sort) },
            { QStringLiteral("text"), studySortDisplayName(sort) } });
    return options;
}

void NavBrowseController::openCanteen(const QString &id)
{
    const CanteenDTO *found = canteen(id);
    if (!found)
        return;
    const CanteenDTO c = *found; // the selection below may replace the list
    NavigateModel &m = *m_screen->model();
    // Both coordinates are required. With one missing the camera stays where it is, but the
    // canteen is still selected below.
    if (c.lon && c.lat) {
        m.scene().stopFollowing();
        NavCameraCommand command;
        // A new id sets this command apart from an earlier one with the same centre and zoom, as
        // when a card is tapped twice.
        command.id = QUuid::createUuid();
        command.center = { *c.lon, *c.lat };
        command.zoom = kCanteenZoom;
        command.animated = true;
        m.scene().setCamera(command);
    }
    m.setSelection(NavSelection::canteen(c));
}

// The destination is filled completely before routeTo runs, so the pointer into the list is no
// longer needed by then.
void NavBrowseController::guideToCanteen(const QString &id)
{
    const CanteenDTO *c = canteen(id);
    if (!c)
        return;
    Destination destination;
    destination.title = c->name;
    destination.subtitle = c->building;
    destination.poiId = c->id;
    destination.building = c->building;
    destination.levelId = c->level;
    destination.lon = c->lon;
    destination.lat = c->lat;
    m_screen->model()->routeTo(destination);
}

void NavBrowseController::retryCanteens()
{
    // The task cannot be awaited from an invokable, so it is detached; its outcome comes back
    // through the model's signals.
    if (m_screen && m_screen->model())
        detach(m_screen->model()->loadCanteens(), "canteens retry");
}

void NavBrowseController::showMap()
{
    if (m_screen && m_screen->model())
        m_screen->model()->setMode(std::nullopt);
}

void NavBrowseController::openStudyPlace(const QString &id)
{
    if (const NavStudyRoom *room = studyRoom(id)) {
        // Copied first because the pointer refers to the model's list, which may change while the
        // place is brought into focus.
        const NavStudyRoom copy = *room;
        detach(m_screen->model()->focusStudyRoom(copy), "study place");
    }
}

void NavBrowseController::guideToStudyPlace(const QString &id)
{
    const NavStudyRoom *room = studyRoom(id);
    if (!room)
        return;
    Destination destination;
    destination.title = studyCardTitle(room->feature);
    destination.roomId = room->feature.id;
    destination.roomCode = room->feature.code;
    destination.building = room->building;
    destination.levelId = room->levelId;
    // A feature without a centre gives a destination without coordinates, described by its ids,
    // building and level alone.
    if (const auto centre = room->feature.center()) {
        destination.lon = centre->lon;
        destination.lat = centre->lat;
    }
    m_screen->model()->routeTo(destination);
}

void NavBrowseController::setStudySort(const QString &name)
{
    // An unknown name gives no sort order and leaves the current one in place.
    if (const auto sort = studySortFromName(name); sort && m_screen && m_screen->model())
        m_screen->model()->setStudySort(*sort);
}

void NavBrowseController::setFreeForHours(int hours)
{
    // Values outside the menu's range are pulled in: 7 becomes 3 and -1 becomes 0.
    if (m_screen && m_screen->model())
        m_screen->model()->setStudyFreeForHours(std::clamp(hours, 0, kMaxFreeForHours));
}

void NavBrowseController::goToDefaultBuilding()
{
    if (!m_screen || !m_screen->model())
        return;
    const QString code = defaultBuildingCode();
    Destination destination;
    destination.title = code;
    destination.building = code;
    std::optional<NavLonLat> point = m_screen->services().defaultBuildingPoint;
    // The configured point belongs to the configured building. If the screen names its own
    // building but gives no point, the coordinates stay unset, since pairing its code with the
    // configured point could lead to a different place.
    if (!point && m_screen->services().defaultBuildingCode.isEmpty())
        point = AppConfig::current().defaultBuildingPoint;
    if (point) {
        destination.lon = point->lon;
        destination.lat = point->lat;
    }
    m_screen->showDestination(destination);
}

void NavBrowseController::inviteFriend()
{
    if (m_screen)
        m_screen->setShowInvite(true);
}

} // namespace qvn

#include "moc_navbrowsecontroller.cpp"
