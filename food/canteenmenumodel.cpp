// SPDX-License-Identifier: MIT
#include "food/canteenmenumodel.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/async.h"
#include "food/engine/canteenmenudays.h"
#include "food/engine/lunchresulttexts.h"
#include "food/foodscreenservices.h"
#include "platform/clock/systemclock.h"
#include "ui/dishsymbols.h"

#include <QDateTime>
#include <QTimeZone>
#include <exception>

namespace qvn {

namespace {

/// Noon of the day in the local zone: the same calendar date in Zurich from any zone within
/// twelve hours of it, so the menu asked for is that of the chip's date.
QDateTime requestTime(QDate day)
{
    return QDateTime(day, QTime(12, 0));
}

// Runs one request and hands its outcome to `done`. The parameters are taken by value, so the
// coroutine keeps its own copies across the co_await. `model` is a raw pointer that may dangle by
// then, hence the test of `life` before it is used. A null client or a std::exception leaves
// `answer` without a value, which `done` treats as a failure; an empty list is a valid answer.
QCoro::Task<void> fetchMenu(std::weak_ptr<int> life, CanteenMenuModel *model, QPointer<APIClient> api,
    QDateTime at, std::function<void(CanteenMenuModel *, std::optional<QList<DishDTO>>)> done)
{
    std::optional<QList<DishDTO>> answer;
    try {
        if (api)
            answer = co_await api->dishes(at);
    } catch (const std::exception &) {
        // The day shows its failure; the next choice of it asks again.
    }
    if (!life.expired())
        done(model, std::move(answer));
}

} // namespace

CanteenMenuModel::CanteenMenuModel(QObject *parent)
    : CanteenMenuModel(nullptr, nullptr, parent)
{
    // The delegated constructor has already set up a system clock, so m_clock stays usable when
    // nothing is installed or the installed services bring no clock.
    if (const FoodScreenServices *installed = FoodScreenServices::installed()) {
        if (installed->app)
            m_api = &installed->app->api();
        if (installed->model.clock) {
            m_ownClock.reset();
            m_clock = installed->model.clock;
        }
    }
}

CanteenMenuModel::CanteenMenuModel(APIClient *api, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_clock(clock)
{
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
}

CanteenMenuModel::~CanteenMenuModel() = default;

void CanteenMenuModel::setCanteenId(const QString &id)
{
    if (m_canteenId == id)
        return;
    m_canteenId = id;
    // Raised before the new load starts, so that load captures the new number and late answers for
    // the old canteen stop matching. If canteen A loaded under 1 and B under 2, A's answer arrives
    // with 1 and is not filed.
    ++m_generation;
    m_cache.clear();
    // A mark left from the old canteen would make loadShownDay skip the same date for the new one.
    m_inFlight.clear();
    m_failedDays.clear();
    m_day = today();
    Q_EMIT canteenIdChanged();
    refreshDays();
    loadShownDay();
    show();
}

void CanteenMenuModel::select(int index)
{
    const QList<QDate> days = canteenMenuDays(today());
    if (index < 0 || index >= days.size() || days.at(index) == m_day)
        return;
    m_day = days.at(index);
    // Choosing a day again is how a failed one is retried.
    m_failedDays.remove(keyOf(m_day));
    refreshDays();
    // Sends nothing for a day that is cached or still in flight; show then presents whatever is
    // known of it.
    loadShownDay();
    show();
}

void CanteenMenuModel::refreshDays()
{
    const QDate now = today();
    const QLocale locale;
    QVariantList chips;
    // Stays -1 when the chosen date is no longer offered, as when midnight has passed since it was
    // picked as today.
    int selected = -1;
    const QList<QDate> days = canteenMenuDays(now);
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QDate day = days.at(i);
        if (day == m_day)
            selected = int(i);
        chips.append(QVariantMap { { QStringLiteral("label"), canteenMenuChipLabel(day, now, locale) },
            { QStringLiteral("date"), keyOf(day) }, { QStringLiteral("selected"), day == m_day } });
    }
    if (chips == m_days && selected == m_selectedIndex)
        return;
    m_days = chips;
    m_selectedIndex = selected;
    Q_EMIT daysChanged();
}

QDate CanteenMenuModel::today() const
{
    // The clock counts in seconds and Qt wants milliseconds, so 1.5 becomes 1500.
    return QDateTime::fromMSecsSinceEpoch(qint64(m_clock->now() * 1000)).toLocalTime().date();
}

QString CanteenMenuModel::keyOf(QDate day) const
{
    // Goes through the same noon value that load sends, so the key and the requested date agree.
    return APIClient::dayString(requestTime(day));
}

void CanteenMenuModel::loadShownDay()
{
    if (m_canteenId.isEmpty() || !m_day.isValid())
        return;
    const QString key = keyOf(m_day);
    // A day is requested just when none of the three collections holds it. Repeated calls are
    // therefore harmless, and a failed day waits until select removes its mark.
    if (!m_cache.contains(key) && !m_inFlight.contains(key) && !m_failedDays.contains(key))
        load(key);
}

void CanteenMenuModel::load(const QString &key)
{
    // No answer will come without a client, so the day fails at once; setCanteenId and select call
    // show afterwards, which reports it.
    if (!m_api) {
        m_failedDays.insert(key);
        return;
    }
    // Set before the coroutine starts, because `done` removes the mark when the request ends.
    m_inFlight.insert(key);
    const quint64 generation = m_generation;
    const QString canteenId = m_canteenId;
    // Captures values, not members: the shown day and canteen may have changed by the time it
    // runs. `self` is valid here, as fetchMenu has checked the model's life.
    auto done = [key, generation, canteenId](CanteenMenuModel *self, std::optional<QList<DishDTO>> answer) {
        if (generation != self->m_generation) {
            // An answer for a canteen no longer shown: the current one's day may still wait.
            self->loadShownDay();
            self->show();
            return;
        }
        self->m_inFlight.remove(key);
        if (answer) {
            QList<DishDTO> mine;
            for (const DishDTO &dish : std::as_const(*answer)) {
                if (dish.canteenId == canteenId)
                    mine.append(dish);
            }
            self->m_cache.insert(key, mine);
        } else {
            self->m_failedDays.insert(key);
        }
        self->loadShownDay();
        // The finished day need not be the shown one. show reads only m_day's entry, so an answer
        // for another day changes nothing visible.
        self->show();
    };
    // m_day is still the day `key` was made from, since loadShownDay is the sole caller and passes
    // keyOf(m_day).
    detach(fetchMenu(m_life, this, m_api, requestTime(m_day), std::move(done)), "canteen menu");
}

void CanteenMenuModel::show()
{
    // An invalid day gives the empty key, which is never stored, so the state stays "loading" with
    // no rows.
    const QString key = m_day.isValid() ? keyOf(m_day) : QString();
    QString state = QStringLiteral("loading");
    QVariantList rows;
    if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd()) {
        state = cached->isEmpty() ? QStringLiteral("empty") : QStringLiteral("dishes");
        for (const DishDTO &dish : *cached)
            rows.append(rowOf(dish));
    } else if (m_failedDays.contains(key)) {
        state = QStringLiteral("failed");
    }
    // Rows are updated before the state, so a handler of stateChanged already reads the dishes
    // that belong to it.
    if (rows != m_dishRows) {
        m_dishRows = rows;
        Q_EMIT dishesChanged();
    }
    if (state != m_state) {
        m_state = state;
        Q_EMIT stateChanged();
    }
}

QVariantMap CanteenMenuModel::rowOf(const DishDTO &dish) const
{
    const DishDietPill diet = dishDietPill(dish);
    QString image;
    if (dish.imageUrl) {
        // Without a client the current configuration resolves the address; one that cannot be
        // resolved leaves `image` empty.
        const AppConfig &config = m_api ? m_api->config() : AppConfig::current();
        if (const std::optional<QUrl> url = config.resolveURL(*dish.imageUrl))
            image = url->toString();
    }
    const QString allergens = dish.allergens.isEmpty()
        ? QString()
        : tr("Allergens: %1").arg(dish.allergens.join(QStringLiteral(", ")));
    return {
        { QStringLiteral("id"), dish.id },
        { QStringLiteral("name"), dish.name },
        { QStringLiteral("description"), dish.description.value_or(QString()) },
        { QStringLiteral("price"), lunchPriceText(dish.priceStudentChf) },
        { QStringLiteral("diet"), diet.text },
        { QStringLiteral("dietSymbol"), diet.symbol },
        { QStringLiteral("allergens"), allergens },
        { QStringLiteral("imageUrl"), image },
        { QStringLiteral("symbol"), DishSymbols::dishSymbol(dish.name, dish.iconKey.value_or(QString())) },
        { QStringLiteral("photoLabel"), tr("Photo of %1").arg(dish.name) },
    };
}

} // namespace qvn

#include "moc_canteenmenumodel.cpp"
