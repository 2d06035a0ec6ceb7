// SPDX-License-Identifier: MIT
#include "navigate/navmapcontrols.h"

#include "core/appmodel.h"
#include "core/appsettings.h"
#include "map/mapscene.h"
#include "map/mapstylelabel.h"
#include "navigate/navfloors.h"
#include "navigate/navigatemodel.h"
#include "navigate/navigatescreen.h"
#include "venue/store/venuestore.h"

namespace qvn {

namespace {

// Derives what the map controls show from the screen's model, its venue and the app settings.
// setScreen connects their change signals to two refresh methods, which recompute the floor list
// and the floor-stack button, compare the result with the stored copy and notify only on a
// difference. The map style is not stored here: it is read from the settings on each call, and a
// write comes back as the settings' own signal. With no screen, model or settings the values fall
// back to empty or false.
AppSettings *settingsOf(const NavigateScreen *screen)
{
    return screen && screen->services().app ? &screen->services().app->settings() : nullptr;
}

} // namespace

NavMapControls::NavMapControls(QObject *parent)
    : QObject(parent)
{
}

void NavMapControls::setScreen(NavigateScreen *screen)
{
    if (m_screen == screen)
        return;
    // Model, venue and settings are separate senders, so each is disconnected by itself; otherwise
    // changes in the old screen's objects would keep triggering refreshes here.
    if (m_screen) {
        disconnect(m_screen, nullptr, this, nullptr);
        if (NavigateModel *old = m_screen->model()) {
            disconnect(old, nullptr, this, nullptr);
            disconnect(&old->venue(), nullptr, this, nullptr);
        }
        if (AppSettings *old = settingsOf(m_screen))
            disconnect(old, nullptr, this, nullptr);
    }
    m_screen = screen;
    if (NavigateModel *model = m_screen ? m_screen->model() : nullptr) {
        connect(model, &NavigateModel::focusedBuildingChanged, this, &NavMapControls::refreshLevels);
        connect(&model->venue(), &VenueStore::indexChanged, this, &NavMapControls::refreshLevels);
        // The button depends on the model's state as well as the map style, so each of these
        // signals leads to a recomputation.
        for (auto signal : { &NavigateModel::focusedBuildingChanged, &NavigateModel::indoorZoomChanged,
                 &NavigateModel::floorStackOnChanged, &NavigateModel::routeSessionChanged })
            connect(model, signal, this, &NavMapControls::refreshFloorStack);
        connect(&model->venue(), &VenueStore::indexChanged, this, &NavMapControls::refreshFloorStack);
    }
    if (AppSettings *settings = settingsOf(m_screen)) {
        connect(settings, &AppSettings::mapStyleChanged, this, &NavMapControls::mapStyleChanged);
        connect(settings, &AppSettings::mapStyleChanged, this, &NavMapControls::refreshFloorStack);
    }
    Q_EMIT screenChanged();
    // Sent without a comparison, because the new screen may bring other settings; the two refresh
    // calls below do their own comparing.
    Q_EMIT mapStyleChanged();
    refreshLevels();
    refreshFloorStack();
}

QString NavMapControls::mapStyle() const
{
    const AppSettings *settings = settingsOf(m_screen);
    return settings ? mapStyleRaw(settings->mapStyle()) : QString();
}

// Sends no signal itself: the settings' mapStyleChanged, connected in setScreen, reports the
// change. The comparison is exact, so "Apple" or an empty text leaves the setting alone.
void NavMapControls::setMapStyle(const QString &raw)
{
    AppSettings *settings = settingsOf(m_screen);
    if (!settings || (raw != u"apple" && raw != u"olvex"))
        return;
    settings->setMapStyle(mapStyleFromRaw(raw));
}

QVariantList NavMapControls::mapStyleRows()
{
    QVariantList rows;
    for (const AppSettings::MapStyle style : { AppSettings::MapStyle::apple, AppSettings::MapStyle::olvex })
        rows.append(QVariantMap { { QStringLiteral("style"), mapStyleRaw(style) },
            { QStringLiteral("label"), mapStyleLabel(style) } });
    return rows;
}

void NavMapControls::toggleFloorStack()
{
    if (NavigateModel *model = m_screen ? m_screen->model() : nullptr)
        model->setFloorStack(!model->floorStackOn(), true);
}

void NavMapControls::improveAccuracy()
{
    if (m_screen)
        m_screen->setShowContribute(true);
}

void NavMapControls::lookAroundHere()
{
    if (NavigateModel *model = m_screen ? m_screen->model() : nullptr) {
        const NavLonLat centre = model->scene().visibleCenter();
        m_screen->openLookAround(centre.lon, centre.lat);
    }
}

void NavMapControls::refreshLevels()
{
    QVariantList levels;
    NavigateModel *model = m_screen ? m_screen->model() : nullptr;
    if (model && !model->focusedBuilding().isEmpty()) {
        if (const auto building = model->venue().building(model->focusedBuilding())) {
            // Sorting happens in place, so it works on a copy and the venue's own list keeps its
            // order.
            QList<VenueIndex::Level> sorted = building->levels;
            sortLevelsTopFirst(sorted);
            for (const VenueIndex::Level &level : std::as_const(sorted))
                levels.append(QVariantMap {
                    { QStringLiteral("id"), level.id }, { QStringLiteral("name"), level.name } });
        }
    }
    // Compares contents, so a venue index change that leaves this building's floors the same sends
    // no signal and the floor switcher is not refilled.
    if (levels == m_levels)
        return;
    m_levels = levels;
    Q_EMIT levelsChanged();
}

void NavMapControls::refreshFloorStack()
{
    NavigateModel *model = m_screen ? m_screen->model() : nullptr;
    const AppSettings *settings = settingsOf(m_screen);
    const bool vector = settings && settings->mapStyle() == AppSettings::MapStyle::olvex;
    // A stack that is already on keeps the button offered even when canShowFloorStack turns false,
    // so that it can still be hidden. In the other map style the button is not offered, whatever
    // the model says.
    const bool offered = model && vector && (model->canShowFloorStack() || model->floorStackOn());
    // Computed even while the button is not offered. For a focused building "B2", turning the
    // stack off changes the text from "Hide the floor stack" to "Show B2 as a floor stack".
    const QString label = !model ? QString()
        : model->floorStackOn()  ? tr("Hide the floor stack")
                                 : tr("Show %1 as a floor stack").arg(model->focusedBuilding());
    // Both properties share one signal, so a change in either the offer or the label has to get
    // past this check.
    if (offered == m_stackOffered && label == m_stackLabel)
        return;
    m_stackOffered = offered;
    m_stackLabel = label;
    Q_EMIT floorStackChanged();
}

} // namespace qvn

#include "moc_navmapcontrols.cpp"
