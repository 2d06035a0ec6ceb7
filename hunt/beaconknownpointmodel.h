// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/positionsnapshot.h"
#include "core/async.h"
#include "hunt/beacondoortarget.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class BeaconPlaceModel;

/// The known-door sheet of one showing: the named doors near where the user stood when it
/// opened, on the floor being placed. `search()` loads the floor into the placement model's
/// door finder (when the model has a level), then lists at most 10 doors within 30 m of `near`,
/// nearest first; `loading` is true until then. Without `near` the list stays empty. A pick
/// hands the door to the model (which anchors it or sets its note) and asks to close, as
/// "Cancel" does without the pick.
///
/// `doors` rows: room (plain text), distanceText ("~12 m", empty without a distance).
/// Main thread. The placement model is not owned; a search answered after it or the sheet
/// went touches nothing, and one still waiting for its floor ends when the placement model
/// (with its door finder) goes.
class BeaconKnownPointModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the camera placement screen.")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList doors READ doorRows NOTIFY changed)
    /// The text shown when loading ended with no doors; empty otherwise.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

public:
    static constexpr double kRadiusM = 30;
    static constexpr int kLimit = 10;

    BeaconKnownPointModel(
        BeaconPlaceModel *model, std::optional<PositionSnapshot> near, QObject *parent = nullptr);

    /// The search of this showing; once.
    void search();
    QCoro::Task<> run();

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] const QList<BeaconDoorTarget> &doors() const { return m_doors; }
    [[nodiscard]] QVariantList doorRows() const;
    [[nodiscard]] QString emptyText() const;

    /// The door in row `index` picked: anchored (or refused with a note), then closed.
    Q_INVOKABLE void pick(int index);
    /// "Cancel".
    Q_INVOKABLE void cancel() { emit doneRequested(); }

signals:
    void changed();
    void doneRequested();

private:
    QPointer<BeaconPlaceModel> m_model;
    std::optional<PositionSnapshot> m_near;
    QList<BeaconDoorTarget> m_doors;
    bool m_loading = true;
    bool m_searched = false;
};

} // namespace qvn
