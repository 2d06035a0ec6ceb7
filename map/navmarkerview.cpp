// SPDX-License-Identifier: MIT
#include "map/navmarkerview.h"

#include "map/friendpins.h"
#include "map/markerart.h"
#include "map/navfrienddetails.h"
#include "map/navmapoverlays.h"

namespace qvn {
namespace {

// Translates a scene marker into a map annotation: the coordinate and a default priority first,
// then a visit on the marker's kind that picks image, offset, priority and rotation. Overloaded
// merges the lambdas into one visitor, so a kind added to the variant without a lambda here does
// not compile. Theme, accent and friend lookup arrive through the context.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Spelled out: clang does not deduce an aggregate's template arguments from its initialisers.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

// Vertical shift from the coordinate to the image's centre, negative being upwards. For h = 42 the
// anchor point lies 32 * 30 / 32 + 5 = 35 below the top edge, and 21 - 35 = -14 lifts the image
// until that point meets the coordinate.
double NavMarkerView::pinCentreOffset(double h)
{
    return h / 2 - ((h - 10) * 30.0 / 32.0 + 5);
}

map::MapAnnotation NavMarkerView::annotation(const NavMarker &marker, const Context &c)
{
    map::MapAnnotation a;
    a.coordinate = NavMapOverlays::coordinate(marker.coordinate);
    // The base level for kinds that set none of their own; groups go to 600, the own position and
    // friends to 1000.
    a.zPriority = 500;
    const auto pin = [&](const QString &symbol, bool large) {
        a.image = MarkerArt::pinMarkerImage(symbol, c.dark, large, c.parchment);
        // The height is in logical units, not pixels: an image 84 pixels high at a device pixel
        // ratio of 2 counts as 42.
        a.centreOffset = QPointF(0, pinCentreOffset(a.image.deviceIndependentSize().height()));
    };
    std::visit(Overloaded {
                   [&](const NavMarker::Me &) {
                       a.image = MarkerArt::meDotMarkerImage(c.dark, c.parchment);
                       a.zPriority = 1000;
                   },
                   [&](const NavMarker::Friend &f) {
                       // Without a lookup the friend is still drawn, under the placeholder name.
                       const NavFriendInfo info
                           = c.friendInfo ? c.friendInfo(f.userId) : NavFriendDetails::unknown();
                       if (c.parchment) {
                           // This look uses only the name; avatar, pose and live state appear in
                           // the pin below.
                           a.image = MarkerArt::friendNameMarkerImage(info.name, c.dark);
                       } else {
                           FriendPinRequest request;
                           request.avatar = info.avatar;
                           request.name = info.name;
                           request.caption = info.firstName();
                           request.pose = info.pose;
                           request.live = info.live;
                           request.scale = MarkerArt::screenScale();
                           request.dark = c.dark;
                           a.image = FriendPins::render(request);
                       }
                       a.zPriority = 1000;
                   },
                   [&](const NavMarker::Pin &p) { pin(p.symbol, false); },
                   [&](const NavMarker::Selected &) { pin(QStringLiteral("mappin"), true); },
                   [&](const NavMarker::RouteEnd &) { pin(QStringLiteral("flag.checkered"), true); },
                   [&](const NavMarker::Footstep &f) {
                       a.image = MarkerArt::footstepMarkerImage(f.left, c.accent, 14);
                       // From north, so the print keeps pointing along the route however the
                       // map is turned later.
                       a.rotation = f.bearing;
                       a.rotationFromNorth = true;
                       a.enabled = false;
                   },
                   [&](const NavMarker::Transition &t) {
                       a.image = MarkerArt::transitionMarkerImage(t.lift, t.up, t.label, c.dark, c.parchment);
                       a.enabled = false;
                   },
                   [&](const NavMarker::Group &g) {
                       a.image = MarkerArt::groupPinMarkerImage(g.symbol, g.count, c.dark, c.parchment);
                       a.centreOffset = QPointF(0, pinCentreOffset(a.image.deviceIndependentSize().height()));
                       // Over the single pins around it: it stands for several.
                       a.zPriority = 600;
                   },
               },
        marker.kind);
    // Only footsteps set a rotation, and their bearing arrives unchecked. A NaN or infinite one
    // becomes 0, which points the print north.
    if (!std::isfinite(a.rotation))
        a.rotation = 0;
    return a;
}

} // namespace qvn
