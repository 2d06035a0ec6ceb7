// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/freescanrules.h"
#include "map/navunitshape.h"
#include "platform/clock/clock.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace qvn {

class ContributeController;
class ContributeScreen;
class VenueStore;

/// The free-scan screen's state over the walk controller of `screen`: the level and its floor
/// name, the header, the elapsed time, the status pills, the three tiles, the map content (the
/// taps) and the floor's rooms, the finish question. Derived values are read anew on every
/// change of the controller and once a second on the screen's clock while a scan is shown
/// (`changed`). Map taps, undo, "Stop" (ends as "aborted" at once) and the confirmed finish
/// ("completed") go to the controller; the screen blocks no tap.
///
/// Rooms: loaded by a venue store of its own (from `Services::makeVenueStore` on the QML engine;
/// without it the map shows the taps alone) for the level and look, again whenever either
/// changes; only the newest load writes `units` and raises `unitsRevision`.
/// Main thread.
class FreeScanModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContributeScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool parchment READ parchment WRITE setParchment NOTIFY darkChanged)
    Q_PROPERTY(QString level READ level NOTIFY changed)
    Q_PROPERTY(QString floorName READ floorName NOTIFY changed)
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    Q_PROPERTY(int phase READ phase NOTIFY changed)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(bool ended READ ended NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    /// [{text, kind, symbol}] in the order beacon, tap, camera.
    Q_PROPERTY(QVariantList pills READ pills NOTIFY changed)
    Q_PROPERTY(int taps READ taps NOTIFY changed)
    Q_PROPERTY(int beaconsNow READ beaconsNow NOTIFY changed)
    Q_PROPERTY(QString lastStretchText READ lastStretchText NOTIFY changed)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)
    Q_PROPERTY(bool showAllTaps READ canFinish NOTIFY changed)
    Q_PROPERTY(QVariant mapContent READ mapContent NOTIFY changed)
    Q_PROPERTY(QVariant units READ units NOTIFY unitsChanged)
    Q_PROPERTY(int unitsRevision READ unitsRevision NOTIFY unitsChanged)
    /// The rooms the map shows (0 before they load, or when the venue has none on the level).
    Q_PROPERTY(int unitCount READ unitCount NOTIFY unitsChanged)
    Q_PROPERTY(int overviewRequest READ overviewRequest NOTIFY overviewRequestChanged)
    Q_PROPERTY(bool confirmStop READ confirmStop NOTIFY confirmStopChanged)

public:
    struct Services
    {
        static constexpr const char *kQmlServicesName = "qvn.services.freeScan";
        std::function<std::unique_ptr<VenueStore>()> makeVenueStore;
    };

    explicit FreeScanModel(QObject *parent = nullptr);
    ~FreeScanModel() override;

    /// For C++ owners and tests (QML takes them from its engine).
    void setServices(const Services &services);

    [[nodiscard]] ContributeScreen *screen() const { return m_screen; }
    void setScreen(ContributeScreen *screen);
    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] bool parchment() const { return m_parchment; }
    void setParchment(bool parchment);

    [[nodiscard]] QString level() const;
    [[nodiscard]] QString floorName() const { return FreeScanRules::floorName(level()); }
    [[nodiscard]] QString headerText() const;
    [[nodiscard]] int phase() const;
    [[nodiscard]] bool recording() const;
    [[nodiscard]] bool ended() const;
    [[nodiscard]] QString elapsedText() const;
    [[nodiscard]] QVariantList pills() const;
    [[nodiscard]] int taps() const;
    [[nodiscard]] int beaconsNow() const;
    [[nodiscard]] QString lastStretchText() const;
    [[nodiscard]] bool canUndo() const { return taps() > 0; }
    [[nodiscard]] bool canFinish() const { return taps() >= 2; }
    [[nodiscard]] QVariant mapContent() const;
    [[nodiscard]] QVariant units() const;
    [[nodiscard]] int unitsRevision() const { return m_unitsRevision; }
    [[nodiscard]] int unitCount() const { return int(m_units.size()); }
    [[nodiscard]] int overviewRequest() const { return m_overviewRequest; }
    [[nodiscard]] bool confirmStop() const { return m_confirmStop; }

    Q_INVOKABLE void tapMap(double lon, double lat);
    Q_INVOKABLE void undo();
    /// Ends the scan as "aborted" at once.
    Q_INVOKABLE void stop();
    /// Asks "Finish this free scan?".
    Q_INVOKABLE void askFinish();
    /// "Finish and upload" in the question: ends as "completed".
    Q_INVOKABLE void confirmFinish();
    /// "Keep scanning": only closes the question.
    Q_INVOKABLE void keepScanning();
    Q_INVOKABLE void showAll();

Q_SIGNALS:
    void screenChanged();
    void darkChanged();
    void changed();
    void unitsChanged();
    void overviewRequestChanged();
    void confirmStopChanged();

private:
    [[nodiscard]] ContributeController *controller() const;
    [[nodiscard]] double now() const;
    void tick();
    void setConfirmStop(bool on);
    void reloadUnitsIfNeeded();
    void loadUnits(QString level, bool dark, bool parchment);

    QPointer<ContributeScreen> m_screen;
    Services m_services;
    bool m_servicesRead = false;
    std::unique_ptr<VenueStore> m_store;
    QList<NavUnitShape> m_units;
    int m_unitsRevision = 0;
    QString m_unitsKey;
    quint64 m_unitsGeneration = 0;
    int m_overviewRequest = 0;
    bool m_confirmStop = false;
    bool m_dark = false;
    bool m_parchment = false;
    Clock::Token m_tick = 0;
    bool m_ticking = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace qvn
