// SPDX-License-Identifier: MIT
#include "food/lunchgroupchoices.h"

#include "core/appmodel.h"
#include "food/foodscreenservices.h"
#include "food/foodsessionmodel.h"

#include <QMetaEnum>

namespace qvn {

// Two sources, both held by QPointer, feed this object: the app model, looked up once at
// construction, supplies the groups, and the session model, swapped through setModel(), supplies
// the phase and the leading canteen. The two refresh functions rebuild their value from scratch
// and signal only if it differs from the stored one. The phase is computed on each read, so its
// signal is passed on without a comparison.
LunchGroupChoices::LunchGroupChoices(QObject *parent)
    : QObject(parent)
{
    if (const FoodScreenServices *installed = FoodScreenServices::installed())
        m_app = installed->app;
    if (m_app)
        connect(m_app, &AppModel::groupsChanged, this, &LunchGroupChoices::refreshChoices);
    // Runs without an app model too, so the list holds "Just me" from the start.
    refreshChoices();
}

void LunchGroupChoices::setModel(FoodSessionModel *model)
{
    if (m_model == model)
        return;
    // The old model may live on, and its signals would otherwise keep refreshing this object.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &FoodSessionModel::sessionChanged, this, &LunchGroupChoices::refreshLeading);
        connect(m_model, &FoodSessionModel::canteensByIdChanged, this, &LunchGroupChoices::refreshLeading);
        connect(m_model, &FoodSessionModel::phaseChanged, this, &LunchGroupChoices::phaseChanged);
    }
    Q_EMIT modelChanged();
    // phase() reads through the model, so swapping models can change it without either one
    // signalling.
    Q_EMIT phaseChanged();
    refreshLeading();
}

QString LunchGroupChoices::phase() const
{
    const auto phase = m_model ? m_model->phase() : FoodSessionModel::Phase::groups;
    return QString::fromLatin1(QMetaEnum::fromType<FoodSessionModel::Phase>().valueToKey(int(phase)));
}

void LunchGroupChoices::refreshChoices()
{
    QVariantList choices { QVariantMap {
        { QStringLiteral("id"), QString() }, { QStringLiteral("name"), tr("Just me") } } };
    if (m_app) {
        for (const GroupDTO &group : m_app->groups())
            choices.append(
                QVariantMap { { QStringLiteral("id"), group.id }, { QStringLiteral("name"), group.name } });
    }
    if (choices == m_choices)
        return;
    m_choices = choices;
    Q_EMIT choicesChanged();
}

void LunchGroupChoices::refreshLeading()
{
    QString name;
    if (m_model && m_model->session() && m_model->session()->recommendation
        && m_model->session()->recommendation->top) {
        // While the lookup finds no canteen the name stays empty; canteensByIdChanged runs this
        // again.
        if (const auto canteen = m_model->canteen(*m_model->session()->recommendation->top))
            name = canteen->name;
    }
    if (name == m_leadingCanteen)
        return;
    m_leadingCanteen = name;
    Q_EMIT leadingCanteenChanged();
}

} // namespace qvn

#include "moc_lunchgroupchoices.cpp"
