// SPDX-License-Identifier: MIT
#include "profile/foodprefsmodel.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/failuretext.h"
#include "platform/feedback/feedback.h"

#include <algorithm>
#include <cmath>

namespace qvn {

FoodPrefsModel::FoodPrefsModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
{
    Q_ASSERT(m_s.app && m_s.clock);
    // A profile that arrives after the section first showed empty (a cold start) is taken then.
    connect(m_s.app, &AppModel::meChanged, this, [this] {
        if (!m_loaded)
            load();
    });
    load();
}

FoodPrefsModel::~FoodPrefsModel()
{
    m_waitToken.cancel();
}

QStringList FoodPrefsModel::allergenOptions()
{
    return { QStringLiteral("gluten"), QStringLiteral("lactose"), QStringLiteral("nuts"),
        QStringLiteral("eggs"), QStringLiteral("soy"), QStringLiteral("fish"), QStringLiteral("shellfish"),
        QStringLiteral("celery"), QStringLiteral("mustard"), QStringLiteral("sesame") };
}

QString FoodPrefsModel::allergenLabel(const QString &identifier)
{
    QString label = identifier.toLower();
    bool wordStart = true;
    for (QChar &c : label) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        wordStart = c.isSpace();
    }
    return label;
}

QString FoodPrefsModel::priceCapText(double cap)
{
    if (!(cap > 0))
        return tr("None");
    return tr("CHF %1").arg(cap, 0, 'f', 2);
}

QString FoodPrefsModel::priceCapText() const
{
    return priceCapText(m_priceCap);
}

QStringList FoodPrefsModel::allergens() const
{
    QStringList sorted(m_allergens.begin(), m_allergens.end());
    sorted.sort();
    return sorted;
}

bool FoodPrefsModel::hasAllergen(const QString &identifier) const
{
    return m_allergens.contains(identifier);
}

bool FoodPrefsModel::canStepPriceCapUp() const
{
    return m_loaded && m_priceCap < kPriceCapMax;
}

bool FoodPrefsModel::canStepPriceCapDown() const
{
    return m_loaded && m_priceCap > 0;
}

// ---- loading ----

void FoodPrefsModel::load()
{
    if (!m_s.app->me() || m_waiting || m_saving)
        return; // nothing to take yet, or the user's newer values are on their way
    takeProfile();
    if (!m_loaded) {
        m_loaded = true;
        emit loadedChanged();
        emit priceCapChanged(); // the stepper's limits follow `loaded`
    }
}

void FoodPrefsModel::takeProfile()
{
    const MeDTO &me = *m_s.app->me();
    const DietDTO diet = me.diet.value_or(DietDTO {});
    const QList<QString> stored = me.allergens.value_or(QList<QString> {});
    const QSet<QString> allergens(stored.begin(), stored.end());
    const double cap = me.priceCapChf.value_or(0);
    // Straight into the fields: taking the stored values is not a change and saves nothing.
    if (std::exchange(m_vegetarian, diet.vegetarian) != diet.vegetarian)
        emit vegetarianChanged();
    if (std::exchange(m_vegan, diet.vegan) != diet.vegan)
        emit veganChanged();
    if (std::exchange(m_allergens, allergens) != allergens)
        emit allergensChanged();
    if (std::exchange(m_priceCap, cap) != cap)
        emit priceCapChanged();
}

// ---- changes ----

void FoodPrefsModel::setVegetarian(bool on)
{
    if (!m_loaded || m_vegetarian == on)
        return;
    m_vegetarian = on;
    emit vegetarianChanged();
    changed();
}

void FoodPrefsModel::setVegan(bool on)
{
    if (!m_loaded || m_vegan == on)
        return;
    m_vegan = on;
    emit veganChanged();
    if (on && !m_vegetarian) {
        m_vegetarian = true; // vegan food is vegetarian; the reverse does not follow
        emit vegetarianChanged();
    }
    changed();
}

void FoodPrefsModel::setPriceCap(double cap)
{
    if (!m_loaded || !std::isfinite(cap) || m_priceCap == cap)
        return;
    m_priceCap = cap;
    emit priceCapChanged();
    changed();
}

void FoodPrefsModel::stepPriceCap(int direction)
{
    // A value off the grid (stored elsewhere) steps to the grid's neighbour in that direction.
    const double steps = m_priceCap / kPriceCapStep;
    const double next
        = direction > 0 ? (std::floor(steps) + 1) * kPriceCapStep : (std::ceil(steps) - 1) * kPriceCapStep;
    if (direction > 0 && !canStepPriceCapUp())
        return;
    if (direction <= 0 && !canStepPriceCapDown())
        return;
    setPriceCap(std::clamp(next, 0.0, kPriceCapMax));
}

void FoodPrefsModel::toggleAllergen(const QString &identifier)
{
    if (!m_loaded || identifier.isEmpty())
        return;
    if (m_s.feedback)
        m_s.feedback->selection();
    if (!m_allergens.remove(identifier))
        m_allergens.insert(identifier);
    emit allergensChanged();
    changed();
}

// ---- saving ----

void FoodPrefsModel::changed()
{
    ++m_changes;
    m_waitToken.cancel(); // the newer change restarts the wait
    m_waitToken = CancelToken();
    m_waiting = true;
    detach(saveAfterDelay(m_waitToken), "food preferences save");
}

QCoro::Task<void> FoodPrefsModel::saveAfterDelay(CancelToken token)
{
    QPointer<FoodPrefsModel> self(this);
    if (!co_await qvn::sleep(*m_s.clock, kSaveDelayS, token))
        co_return; // a newer change took over, or the model is going: touch nothing
    if (!self)
        co_return;
    m_waiting = false;
    m_saveWanted = true;
    if (!m_saving)
        detach(runSaves(), "food preferences save");
}

QCoro::Task<void> FoodPrefsModel::runSaves()
{
    QPointer<FoodPrefsModel> self(this);
    QPointer<AppModel> app(m_s.app);
    m_saving = true;
    // One request at a time, each with the newest values: two in flight could arrive reversed
    // and leave the server on the older ones.
    while (m_saveWanted && app) {
        m_saveWanted = false;
        const Values sent = current();
        const quint64 changesAtSend = m_changes;
        std::optional<MeDTO> answer;
        std::exception_ptr failure;
        try {
            answer = co_await app->api().updateMe(patchOf(sent));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            QString reason;
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &error) {
                reason = failureText(error, tr("Try again in a moment."));
            } catch (...) {
                reason = tr("Try again in a moment.");
            }
            setSaveError(tr("Couldn't save: %1").arg(reason));
            continue;
        }
        // Values the user changed since are on their way: this answer would turn the app's
        // profile back for a moment.
        if (app && changesAtSend == m_changes)
            storeAnswer(sent, answer);
        setSaveError({});
    }
    m_saving = false;
}

void FoodPrefsModel::storeAnswer(const Values &sent, const std::optional<MeDTO> &answer)
{
    AppModel &app = *m_s.app;
    if (answer) {
        app.setMe(*answer);
        return;
    }
    if (!app.me())
        return;
    // An answer that is not a profile: the rest of the app sees the change at once all the same.
    MeDTO patched = *app.me();
    patched.diet = DietDTO { sent.vegetarian, sent.vegan };
    patched.allergens = sent.allergens;
    patched.priceCapChf = sent.priceCap;
    app.setMe(patched);
}

FoodPrefsModel::Values FoodPrefsModel::current() const
{
    return { m_vegetarian, m_vegan, allergens(), m_priceCap };
}

MePatch FoodPrefsModel::patchOf(const Values &values)
{
    MePatch patch;
    patch.diet = DietDTO { values.vegetarian, values.vegan };
    patch.allergens = values.allergens;
    patch.priceCapChf = std::max(values.priceCap, 0.0); // no cap is sent as 0
    return patch;
}

void FoodPrefsModel::setSaveError(const QString &text)
{
    if (m_saveError == text)
        return;
    m_saveError = text;
    emit saveErrorChanged();
}

} // namespace qvn

#include "moc_foodprefsmodel.cpp"
