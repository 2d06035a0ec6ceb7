// SPDX-License-Identifier: MIT
#include "map/navmapbackend.h"

#include "core/async.h"
#include "map/mapkitmapview.h"
#include "map/maplibremapview.h"
#include "platform/map/mapview.h"
#include "platform/vectormap/vectormapitem.h"

namespace qvn {

namespace {

// Chooses and builds the map back end for a style, adapting two map view classes to one interface
// through a single template. The style and the replaceable vector maker decide the kind, and the
// system map steps in when that maker returns null. The maker is shared by the whole process, so
// replacing it affects back ends made later, not those already made.
NavMapBackEndFactory &vectorFactory()
{
    static NavMapBackEndFactory factory = makeVectorMapBackEnd;
    return factory;
}

/// A map view (`MapKitMapView` or `MapLibreMapView`, which offer the same calls) as a hosted
/// back end; owns the view.
template <typename View> class HostedMapBackEnd final : public NavMapBackEnd
{
public:
    HostedMapBackEnd(const NavMapBackEndInputs &inputs, QQuickItem *parent)
        : m_view(new View(*inputs.scene, *inputs.clock, *inputs.ticker, inputs.applicationState, parent))
    {
        m_view->setAppModel(inputs.app, inputs.friends);
        // Without a tile URL no load starts. A constructor cannot await the load, so the task is
        // detached.
        if (inputs.tileBaseURL.isValid() && !inputs.tileBaseURL.isEmpty())
            detach(m_view->loadBaseMap(MapKitMapView::planetURL(inputs.tileBaseURL)), "base map");
    }
    // The view is also a child of the parent item, and m_view is not cleared if that parent
    // deletes it, so the back end must be destroyed before the parent.
    ~HostedMapBackEnd() override { delete m_view; }
    // A copy would share m_view and delete it a second time.
    HostedMapBackEnd(const HostedMapBackEnd &) = delete;
    HostedMapBackEnd &operator=(const HostedMapBackEnd &) = delete;

    QQuickItem *item() const override { return m_view; }
    void setDark(bool dark) override { m_view->setDark(dark); }
    void flush() override { m_view->flush(); }
    std::optional<QPointF> pointFor(NavLonLat at) const override
    {
        return m_view->mapView().pointForCoordinate(map::MapCoordinate { at.lat, at.lon });
    }
    void showRegion(NavLonLat centre, double zoom) override { m_view->setStartRegion(centre, zoom); }

private:
    View *m_view;
};

using SystemMapBackEnd = HostedMapBackEnd<MapKitMapView>;
using VectorMapBackEnd = HostedMapBackEnd<MapLibreMapView>;

} // namespace

std::unique_ptr<NavMapBackEnd> makeVectorMapBackEnd(const NavMapBackEndInputs &inputs, QQuickItem *parent)
{
    if (!inputs.scene || !inputs.clock || !inputs.ticker)
        return nullptr;
    return std::make_unique<VectorMapBackEnd>(inputs, parent);
}

// The caller must supply scene, clock and ticker, which the constructor dereferences;
// makeNavMapBackEnd tests them before it comes here.
std::unique_ptr<NavMapBackEnd> makeSystemMapBackEnd(const NavMapBackEndInputs &inputs, QQuickItem *parent)
{
    return std::make_unique<SystemMapBackEnd>(inputs, parent);
}

void setVectorMapBackEndFactory(NavMapBackEndFactory factory)
{
    vectorFactory() = std::move(factory);
}

bool hasVectorMapBackEnd()
{
    return static_cast<bool>(vectorFactory());
}

QString navMapBackEndKind(AppSettings::MapStyle style)
{
    return style == AppSettings::MapStyle::olvex && hasVectorMapBackEnd() ? QStringLiteral("vector")
                                                                          : QStringLiteral("system");
}

std::unique_ptr<NavMapBackEnd> makeNavMapBackEnd(
    AppSettings::MapStyle style, const NavMapBackEndInputs &inputs, QQuickItem *parent, QString *kind)
{
    if (!inputs.scene || !inputs.clock || !inputs.ticker)
        return nullptr;
    // The kind is "vector" only while a maker is set, so the call below never invokes an empty
    // function.
    if (navMapBackEndKind(style) == u"vector") {
        if (auto made = vectorFactory()(inputs, parent)) {
            if (kind)
                *kind = QStringLiteral("vector");
            return made;
        }
    }
    // Also reached when the vector maker returned null, so the reported kind can differ from what
    // navMapBackEndKind gives for the style.
    if (kind)
        *kind = QStringLiteral("system");
    return makeSystemMapBackEnd(inputs, parent);
}

} // namespace qvn
