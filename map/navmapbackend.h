// SPDX-License-Identifier: MIT
#pragma once

#include "core/appsettings.h"
#include "core/types/navlonlat.h"

#include <QPointF>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

namespace qvn {

class AppModel;
class FriendLocationSource;
class ApplicationState;
class Clock;
class FrameTicker;
class MapScene;

/// What a map back end is made from: the scene it mirrors (read only, apart from the visible
/// region and the callbacks) and what it runs on. None owned; all must outlive the back end.
struct NavMapBackEndInputs
{
    MapScene *scene = nullptr;
    Clock *clock = nullptr;
    FrameTicker *ticker = nullptr;
    ApplicationState *applicationState = nullptr; ///< null: always in the foreground
    AppModel *app = nullptr; ///< friend details; may be null
    FriendLocationSource *friends = nullptr; ///< friends' fixes; null: the app model's
    QUrl tileBaseURL; ///< empty: the campus on a plain ground
};

/// One map back end as the map canvas hosts it: an item that draws the whole scene from what it
/// holds when it is made, then follows the scene's revisions. The canvas owns the back end and
/// sizes its item; destroying the back end destroys its item. Main thread.
class NavMapBackEnd
{
public:
    virtual ~NavMapBackEnd() = default;
    /// The drawing item (a child of the parent the back end was made with).
    [[nodiscard]] virtual QQuickItem *item() const = 0;
    virtual void setDark(bool dark) = 0;
    /// Runs a pending update pass now (tests, screenshots).
    virtual void flush() = 0;
    /// Where a coordinate lies in the item (points), when the map can place it.
    [[nodiscard]] virtual std::optional<QPointF> pointFor(NavLonLat at) const = 0;
    /// Shows `centre` at web zoom `zoom` at once (the region the back end it replaces showed,
    /// so a change of style does not move the map); before the item has its size, the map
    /// opens there instead of at its usual start.
    virtual void showRegion(NavLonLat centre, double zoom) = 0;
};

/// Makes a back end drawing into a new child item of `parent`.
using NavMapBackEndFactory
    = std::function<std::unique_ptr<NavMapBackEnd>(const NavMapBackEndInputs &inputs, QQuickItem *parent)>;

/// The system map back end (`MapKitMapView`), loading the base map from the inputs' tile URL.
[[nodiscard]] std::unique_ptr<NavMapBackEnd> makeSystemMapBackEnd(
    const NavMapBackEndInputs &inputs, QQuickItem *parent);

/// The vector map back end (`MapLibreMapView`), loading the base map from the inputs' tile URL;
/// null without scene, clock or ticker.
[[nodiscard]] std::unique_ptr<NavMapBackEnd> makeVectorMapBackEnd(
    const NavMapBackEndInputs &inputs, QQuickItem *parent);

/// The vector map's maker: `makeVectorMapBackEnd` to begin with; another one replaces it (tests),
/// null removes it, and the vector style is then drawn by the system map. Main thread.
void setVectorMapBackEndFactory(NavMapBackEndFactory factory);
[[nodiscard]] bool hasVectorMapBackEnd();

/// Which back end a style gets: "vector" for `olvex` while a vector maker is set, else
/// "system".
[[nodiscard]] QString navMapBackEndKind(AppSettings::MapStyle style);
/// Makes the back end `navMapBackEndKind(style)` names; a vector maker that makes nothing gives
/// the system map. `kind` (optional) gets the kind made. Null without scene, clock or ticker.
[[nodiscard]] std::unique_ptr<NavMapBackEnd> makeNavMapBackEnd(AppSettings::MapStyle style,
    const NavMapBackEndInputs &inputs, QQuickItem *parent, QString *kind = nullptr);

} // namespace qvn
