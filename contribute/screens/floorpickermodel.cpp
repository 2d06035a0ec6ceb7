// SPDX-License-Identifier: MIT
#include "contribute/screens/floorpickermodel.h"

#include "contribute/api/contributejson.h"
#include "contribute/screens/contributetexts.h"
#include "contribute/walk/contributecontroller.h"
#include "core/async.h"

#include <QVariantMap>

namespace qvn {

namespace {

constexpr const char *kAuto = "auto";

} // namespace

FloorPickerModel::FloorPickerModel(QObject *parent)
    : QObject(parent)
{
}

void FloorPickerModel::setController(ContributeController *controller)
{
    if (m_controller == controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (controller) {
        connect(controller, &ContributeController::floorChoiceChanged, this, &FloorPickerModel::chipsChanged);
        connect(controller, &ContributeController::floorToChanged, this, &FloorPickerModel::chipsChanged);
    }
    emit controllerChanged();
    emit chipsChanged();
}

void FloorPickerModel::setBuilding(const QString &building)
{
    if (m_building == building)
        return;
    m_building = building;
    emit buildingChanged();
}

QVariantList FloorPickerModel::chips() const
{
    const QString choice = m_controller ? m_controller->floorChoice() : QString();
    QVariantList list;
    for (const FloorCoverageLevel &level : m_levels) {
        list.append(QVariantMap { { QStringLiteral("id"), level.id },
            { QStringLiteral("title"), tr("Floor %1").arg(level.name) },
            { QStringLiteral("subtitle"), contributetexts::floorChipSubtitle(level.pct, level.openM) },
            { QStringLiteral("fill"), contributetexts::coverageFill(level.pct) },
            { QStringLiteral("selected"), level.id == choice } });
    }
    return list;
}

bool FloorPickerModel::autoSelected() const
{
    return m_controller && m_controller->floorChoice() == QLatin1String(kAuto);
}

QString FloorPickerModel::autoSubtitle() const
{
    return contributetexts::autoChipSubtitle(
        m_autoLevel ? std::optional(levelName(*m_autoLevel)) : std::nullopt);
}

const FloorCoverageLevel *FloorPickerModel::chosenLevel() const
{
    if (!m_controller)
        return nullptr;
    const QString choice = m_controller->floorChoice();
    for (const FloorCoverageLevel &level : m_levels) {
        if (level.id == choice)
            return &level;
    }
    return nullptr;
}

QVariantList FloorPickerModel::stairsOptions() const
{
    const FloorCoverageLevel *chosen = chosenLevel();
    if (!chosen || chosen->transitionsTo.isEmpty())
        return {};
    QVariantList options { QVariantMap { { QStringLiteral("label"), tr("Stay on %1").arg(chosen->name) },
        { QStringLiteral("value"), QString() } } };
    for (const QString &to : chosen->transitionsTo) {
        options.append(QVariantMap { { QStringLiteral("label"), tr("Stairs to floor %1").arg(levelName(to)) },
            { QStringLiteral("value"), to } });
    }
    return options;
}

int FloorPickerModel::stairsIndex() const
{
    const FloorCoverageLevel *chosen = chosenLevel();
    if (!chosen || !m_controller || !m_controller->floorTo())
        return 0;
    const int at = int(chosen->transitionsTo.indexOf(*m_controller->floorTo()));
    return at < 0 ? 0 : at + 1;
}

QString FloorPickerModel::levelName(const QString &levelId) const
{
    for (const FloorCoverageLevel &level : m_levels) {
        if (level.id == levelId)
            return level.name;
    }
    return levelId;
}

void FloorPickerModel::choose(const QString &levelId)
{
    if (!m_controller)
        return;
    m_controller->setFloorChoice(levelId);
    m_controller->setFloorTo(std::nullopt);
}

void FloorPickerModel::chooseStairs(const QString &levelId)
{
    if (!m_controller)
        return;
    m_controller->setFloorTo(levelId.isEmpty() ? std::nullopt : std::optional(levelId));
}

void FloorPickerModel::reload()
{
    detach(load(), "load the floor coverage");
}

QCoro::Task<> FloorPickerModel::load()
{
    if (!m_controller || !m_controller->api())
        co_return;
    QPointer<FloorPickerModel> self(this);
    std::optional<FloorCoverage> coverage;
    try {
        coverage = co_await fetchCoverage(m_building, m_controller->api());
    } catch (const std::exception &) {
        // No failure text: the chips keep what they showed.
    }
    if (!self)
        co_return;
    if (coverage) {
        m_levels = std::move(coverage->levels);
        m_autoLevel = std::move(coverage->autoLevel);
        emit chipsChanged();
    }
    setLoading(false);
    emit loaded();
}

void FloorPickerModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

} // namespace qvn

#include "moc_floorpickermodel.cpp"
