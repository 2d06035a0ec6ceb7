// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/contributemapcoordinator.h"
#include "contribute/screens/walkmapcontent.h"
#include "map/navunitshape.h"

#include <QList>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

Q_DECLARE_METATYPE(qvn::WalkMapContent)
Q_DECLARE_METATYPE(QList<qvn::NavUnitShape>)

namespace qvn {

class Clock;
class SystemPrefs;

namespace vectormap {
class VectorMapItem;
}

/// The walk map as a QML item: a vector map filling the item, driven by a
/// `ContributeMapCoordinator` from the bound values. `content` holds a `WalkMapContent` (none:
/// nothing of the walk is drawn), `units` a `QList<NavUnitShape>` written into the map only when
/// `unitsRevision` changes; `follow` is two-way (the map sets it false when the user moves it);
/// raising `overviewRequest` fits the overview once; `tapEnabled` (read when the item is
/// complete) reports single taps as `mapTapped(lon, lat)` after the double-tap time; `dark` and
/// `parchment` choose the look. Changes made in one turn of the event loop make one update.
///
/// Services come from the QML engine (`QmlServices`): the Reduce Motion setting, a location
/// manager for compass headings and the clock a tap waits on; without them the ring pulses,
/// there is no compass and taps wait on the system clock.
/// Main thread.
class ContributeMapView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QVariant units READ units WRITE setUnits NOTIFY unitsChanged)
    Q_PROPERTY(int unitsRevision READ unitsRevision WRITE setUnitsRevision NOTIFY unitsRevisionChanged)
    Q_PROPERTY(bool follow READ follow WRITE setFollow NOTIFY followChanged)
    Q_PROPERTY(
        int overviewRequest READ overviewRequest WRITE setOverviewRequest NOTIFY overviewRequestChanged)
    Q_PROPERTY(bool tapEnabled READ tapEnabled WRITE setTapEnabled NOTIFY tapEnabledChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool parchment READ parchment WRITE setParchment NOTIFY parchmentChanged)
    Q_PROPERTY(bool styleLoaded READ styleLoaded NOTIFY styleLoadedChanged)
    /// The units revision whose rooms the map holds now; -1 while none (before the style has
    /// loaded, or while a new look's style loads). Equal to `unitsRevision` once the bound rooms
    /// are in: the next frame draws them.
    Q_PROPERTY(int shownUnitsRevision READ shownUnitsRevision NOTIFY shownUnitsRevisionChanged)

public:
    struct Services
    {
        static constexpr const char *kQmlServicesName = "qvn.services.contributeMap";
        SystemPrefs *prefs = nullptr;
        LocationManagerFactory headings;
        /// What a tap waits on for a second one; not owned. None: the system clock.
        Clock *clock = nullptr;
    };

    explicit ContributeMapView(QQuickItem *parent = nullptr);
    ~ContributeMapView() override;

    [[nodiscard]] QVariant content() const;
    void setContent(const QVariant &content);
    [[nodiscard]] QVariant units() const;
    void setUnits(const QVariant &units);
    [[nodiscard]] int unitsRevision() const { return m_inputs.unitsRevision; }
    void setUnitsRevision(int revision);
    [[nodiscard]] bool follow() const { return m_inputs.follow; }
    void setFollow(bool follow);
    [[nodiscard]] int overviewRequest() const { return m_inputs.overviewRequest; }
    void setOverviewRequest(int request);
    [[nodiscard]] bool tapEnabled() const { return m_tapEnabled; }
    void setTapEnabled(bool enabled);
    [[nodiscard]] bool dark() const { return m_inputs.dark; }
    void setDark(bool dark);
    [[nodiscard]] bool parchment() const { return m_inputs.parchment; }
    void setParchment(bool parchment);
    [[nodiscard]] bool styleLoaded() const;
    [[nodiscard]] int shownUnitsRevision() const { return m_shownUnitsRevision; }

    /// For an item made in C++ (QML calls these itself): the services, then `start` once.
    void setServices(const Services &services) { m_services = services; }
    void start();

    [[nodiscard]] vectormap::VectorMapItem *mapItem() const { return m_map; }
    [[nodiscard]] ContributeMapCoordinator *coordinator() const { return m_coordinator; }

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void contentChanged();
    void unitsChanged();
    void unitsRevisionChanged();
    void followChanged();
    void overviewRequestChanged();
    void tapEnabledChanged();
    void darkChanged();
    void parchmentChanged();
    void styleLoadedChanged();
    void shownUnitsRevisionChanged();
    void mapTapped(double lon, double lat);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void scheduleSync();
    void sync();

    vectormap::VectorMapItem *m_map = nullptr;
    ContributeMapCoordinator *m_coordinator = nullptr;
    Services m_services;
    ContributeMapCoordinator::Inputs m_inputs;
    int m_shownUnitsRevision = -1;
    bool m_tapEnabled = false;
    bool m_complete = false;
    bool m_syncQueued = false;
};

} // namespace qvn
