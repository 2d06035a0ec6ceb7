// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/floorcoveragelevel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace qvn {

class ContributeController;

/// The state behind the floor picker card: the building's floors with their coverage from
/// the server, the level the server would choose, and the controller's choice of floor
/// (`floorChoice`, a level identifier or "auto") and stairs target (`floorTo`), which the
/// controller's next plan reads.
///
/// `load()` asks for the coverage; only its first answer or failure ends `loading`, and a
/// failure keeps what was shown. Choosing a chip always clears the stairs target.
///
/// Main thread only; properties notify only on change. The controller is watched, not owned.
class FloorPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        qvn::ContributeController *controller READ controller WRITE setController NOTIFY controllerChanged)
    /// The building whose floors are shown and asked for.
    Q_PROPERTY(QString building READ building WRITE setBuilding NOTIFY buildingChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// The chips after "Auto": {id, title, subtitle, fill (0…1), selected}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(bool autoSelected READ autoSelected NOTIFY chipsChanged)
    Q_PROPERTY(QString autoSubtitle READ autoSubtitle NOTIFY chipsChanged)
    /// The stairs row's options, "Stay on …" (value "") first: {label, value}; empty: no row.
    Q_PROPERTY(QVariantList stairsOptions READ stairsOptions NOTIFY chipsChanged)
    Q_PROPERTY(int stairsIndex READ stairsIndex NOTIFY chipsChanged)

public:
    explicit FloorPickerModel(QObject *parent = nullptr);

    [[nodiscard]] ContributeController *controller() const { return m_controller; }
    void setController(ContributeController *controller);
    [[nodiscard]] QString building() const { return m_building; }
    void setBuilding(const QString &building);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] const std::vector<FloorCoverageLevel> &levels() const { return m_levels; }
    [[nodiscard]] const std::optional<QString> &autoLevel() const { return m_autoLevel; }

    [[nodiscard]] QVariantList chips() const;
    [[nodiscard]] bool autoSelected() const;
    [[nodiscard]] QString autoSubtitle() const;
    [[nodiscard]] QVariantList stairsOptions() const;
    [[nodiscard]] int stairsIndex() const;

    /// The name of the floor with this identifier, else the identifier.
    [[nodiscard]] Q_INVOKABLE QString levelName(const QString &levelId) const;
    /// A chip: the floor (or "auto") becomes the choice and the stairs target is cleared.
    Q_INVOKABLE void choose(const QString &levelId);
    /// The stairs row: "" stays on the chosen floor.
    Q_INVOKABLE void chooseStairs(const QString &levelId);
    Q_INVOKABLE void reload();
    QCoro::Task<> load();

signals:
    void controllerChanged();
    void buildingChanged();
    void loadingChanged();
    void chipsChanged();
    /// A load ended, with an answer or without.
    void loaded();

private:
    [[nodiscard]] const FloorCoverageLevel *chosenLevel() const;
    void setLoading(bool loading);

    QPointer<ContributeController> m_controller;
    QString m_building;
    std::vector<FloorCoverageLevel> m_levels;
    std::optional<QString> m_autoLevel;
    bool m_loading = true;
};

} // namespace qvn
