// SPDX-License-Identifier: MIT
#include "food/fooddeckscreen.h"

#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "food/deckcontentstate.h"
#include "food/engine/lunchdeck.h"
#include "food/foodscreenservices.h"
#include "food/foodsessionmodel.h"
#include "food/slamstep.h"
#include "food/swipecommit.h"
#include "platform/clock/systemclock.h"
#include "platform/feedback/feedback.h"
#include "ui/dishsymbols.h"
#include "ui/sheetmath.h"

namespace qvn {

namespace {

/// The slam's tilt: whole tenths of a degree in −6…+6, both ends included.
constexpr quint32 kTiltSteps = 121;

} // namespace

// Drives the swipe deck between the view and a FoodSessionModel. Model signals lead to refresh,
// which rebuilds the cached state, progress, cards and title and announces what changed. Drags
// move the top card through setOffset, which also decides on the stamp; a release or a button
// leads to commit, and flyOut hands the vote to the model after the animation. While m_flying is
// set, further gestures are ignored and a finish is held back until the vote is in. The waits use
// a clock that services may supply, and they may end after the screen is gone.
FoodDeckScreen::FoodDeckScreen(QObject *parent)
    : QObject(parent)
{
    const FoodScreenServices *installed = FoodScreenServices::installed();
    if (installed) {
        m_clock = installed->model.clock;
        m_feedback = installed->model.feedback;
        m_random = installed->model.random;
        m_credit = installed->dishPhotoCredit;
    }
    // m_clock is just a pointer, so a fallback clock needs m_ownClock to keep it alive. Feedback
    // has no fallback, which is why its uses test for null.
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    if (!m_random)
        m_random = systemLunchRandom();
    if (m_credit.isEmpty())
        m_credit = AppConfig::current().dishPhotoCredit;
    refresh();
}

FoodDeckScreen::~FoodDeckScreen()
{
    // First the screen is marked gone, then its waits end: a fly-out resumed by the cancel
    // hands its dish to the model and leaves the screen alone.
    m_life.reset();
    m_waits.cancel();
}

void FoodDeckScreen::setModel(FoodSessionModel *model)
{
    if (m_model == model)
        return;
    // Without this the old model would go on triggering refresh, and returning to it later would
    // connect it twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        // One slot serves all these signals because refresh compares each value with the cached
        // one, so an extra call emits nothing.
        for (auto changed : { &FoodSessionModel::deckChanged, &FoodSessionModel::pendingChanged,
                 &FoodSessionModel::isLoadingChanged, &FoodSessionModel::noCanteensOpenChanged,
                 &FoodSessionModel::startFailedChanged, &FoodSessionModel::eligibleCountChanged,
                 &FoodSessionModel::canteensByIdChanged, &FoodSessionModel::groupChanged })
            connect(m_model, changed, this, &FoodDeckScreen::refresh);
    }
    Q_EMIT modelChanged();
    refresh();
}

void FoodDeckScreen::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    Q_EMIT reduceMotionChanged();
}

// Signed share of the commit distance: 0 at rest, 1 at the threshold to the right, −1 to the left.
// Vertical movement does not count.
double FoodDeckScreen::likeProgress() const
{
    return m_offsetX / kSwipeThreshold;
}

QString FoodDeckScreen::priceCapTitle() const
{
    return tr("≤ CHF %1").arg(kLunchFilterPriceCapChf, 0, 'f', 0);
}

double FoodDeckScreen::threshold() const
{
    return kSwipeThreshold;
}

void FoodDeckScreen::refresh()
{
    const QList<DishDTO> deck = m_model ? m_model->deck() : QList<DishDTO> {};
    DeckContentInput input;
    if (m_model) {
        input.isLoading = m_model->isLoading();
        input.startFailed = m_model->startFailed();
        input.noCanteensOpen = m_model->noCanteensOpen();
        input.deckCount = deck.size();
        input.pendingCount = m_model->pending().size();
        input.eligibleCount = m_model->eligibleCount();
    } else {
        // No model yet counts as loading, not as an empty deck.
        input.isLoading = true;
    }
    const QString state = deckContentName(deckContentState(input));
    if (state != m_contentState) {
        m_contentState = state;
        Q_EMIT contentStateChanged();
    }

    const QString progress = m_model ? m_model->progressText() : QString();
    if (progress != m_progressText) {
        m_progressText = progress;
        Q_EMIT progressTextChanged();
    }

    QVariantList cards;
    // Two cards at most: the top one and the one that shows beneath it.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, deck.size()); ++i)
        cards.append(cardOf(deck[i]));
    if (cards != m_cards) {
        m_cards = cards;
        Q_EMIT cardsChanged();
    }
    const QString top = deck.isEmpty() ? QString() : deck.first().id;
    // Compared by dish id, so new details for the same top dish replace its card but leave its
    // stamp in place.
    if (top != m_topId) {
        // A new top card starts at rest: the stamp of the one before goes with it.
        m_topId = top;
        if (m_slam != 0) {
            m_slam = 0;
            // A reset time of 0 takes the old stamp away at once instead of fading it out on the
            // new card.
            m_slamResetMs = 0;
            Q_EMIT slamChanged();
        }
    }
    refreshTitle();
}

void FoodDeckScreen::refreshTitle()
{
    QString title = tr("Just me");
    if (m_model && m_model->group() && !m_model->group()->name.isEmpty())
        title = m_model->group()->name;
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

// Builds the map for one card. Each key is inserted in every case, with an empty string where the
// dish or canteen lacks the value, so the reader never meets a missing key.
QVariantMap FoodDeckScreen::cardOf(const DishDTO &dish) const
{
    QVariantMap card;
    card.insert(QStringLiteral("id"), dish.id);
    card.insert(QStringLiteral("name"), dish.name);
    card.insert(QStringLiteral("price"),
        dish.priceStudentChf ? QStringLiteral("CHF %1").arg(*dish.priceStudentChf, 0, 'f', 2) : QString());
    const std::optional<CanteenDTO> canteen = m_model && m_model->canteensById().contains(dish.canteenId)
        ? std::optional(m_model->canteensById().value(dish.canteenId))
        : std::nullopt;
    card.insert(QStringLiteral("canteen"), canteen ? canteen->name : QString());
    // Vegan says vegetarian too: one pill is enough.
    card.insert(QStringLiteral("diet"),
        dish.vegan            ? tr("Vegan")
            : dish.vegetarian ? tr("Vegetarian")
                              : QString());
    card.insert(QStringLiteral("dietSymbol"),
        dish.vegan            ? QStringLiteral("leaf.fill")
            : dish.vegetarian ? QStringLiteral("leaf")
                              : QString());
    card.insert(
        QStringLiteral("hours"), canteen ? canteen->openingHours.value_or(QString()).trimmed() : QString());
    QString image;
    // Resolved against the configuration of the model's app when there is one, else the current
    // one. An address that cannot be resolved leaves the image empty.
    if (dish.imageUrl) {
        const AppConfig &config
            = m_model && m_model->app() ? m_model->app()->api().config() : AppConfig::current();
        if (const std::optional<QUrl> url = config.resolveURL(*dish.imageUrl))
            image = url->toString();
    }
    card.insert(QStringLiteral("imageUrl"), image);
    card.insert(
        QStringLiteral("symbol"), DishSymbols::dishSymbol(dish.name, dish.iconKey.value_or(QString())));
    return card;
}

void FoodDeckScreen::setOffset(double x, double y, const QString &motion)
{
    const double before = likeProgress();
    // The motion is part of the comparison: the same position with another motion is still a
    // change to announce.
    if (x == m_offsetX && y == m_offsetY && motion == m_offsetMotion)
        return;
    m_offsetX = x;
    m_offsetY = y;
    m_offsetMotion = motion;
    Q_EMIT offsetChanged();
    // Asked only when the horizontal progress moved. This covers commit too, so a button press
    // that throws the card from rest also passes through the slam logic.
    if (likeProgress() != before)
        applySlam(slamStep(likeProgress(), m_slam, m_reduceMotion));
}

void FoodDeckScreen::applySlam(const SlamStep &step)
{
    switch (step.kind) {
    case SlamStep::Kind::none:
        return;
    case SlamStep::Kind::slam:
        m_slam = step.direction;
        if (step.animate) {
            // Maps the draw to tenths of a degree: 0 gives −6.0, 60 gives 0.0 and 120 gives 6.0.
            m_slamTilt = double(m_random(kTiltSteps)) / 10.0 - 6.0;
            // The counter changes with each animated slam, so two slams in the same direction can
            // still be told apart.
            ++m_slamRun;
            detach(slamHaptic(step.hapticDelay), "slam haptic");
        } else if (m_feedback) {
            m_feedback->impact(ImpactStyle::Medium);
        }
        break;
    case SlamStep::Kind::reset:
        m_slam = 0;
        m_slamResetMs = step.resetMs;
        break;
    }
    Q_EMIT slamChanged();
}

QCoro::Task<void> FoodDeckScreen::slamHaptic(double delay)
{
    // Copied before the wait, because the cancel in the destructor resumes this coroutine when the
    // members must no longer be relied on.
    Feedback *feedback = m_feedback;
    if (!co_await sleep(*m_clock, delay, m_waits))
        co_return; // the screen went
    if (feedback)
        feedback->impact(ImpactStyle::Medium);
}

// The values are the whole offset since the drag began, not a step: they replace the stored
// offset.
void FoodDeckScreen::drag(double dx, double dy)
{
    if (m_flying)
        return;
    setOffset(dx, dy, QStringLiteral("follow"));
}

void FoodDeckScreen::release(double t, double vx)
{
    if (m_flying)
        return;
    // Judged on two points: where the card was let go and where its speed would carry it. A short,
    // fast flick can thus count as well as a long, slow drag.
    const SwipeCommit decision = swipeCommit(t, t + SheetMath::projectedTravel(vx));
    if (decision.commits)
        commit(decision.like);
    else
        setOffset(0, 0, QStringLiteral("spring"));
}

void FoodDeckScreen::commit(bool like)
{
    if (m_flying || !m_model)
        return;
    const QList<DishDTO> deck = m_model->deck();
    if (deck.isEmpty())
        return;
    // Takes a copy of the dish, since the deck can change during the flight. It is set before the
    // offset moves, so that handlers of the signals below already find further gestures blocked.
    m_flying = Flight { deck.first(), like };
    Q_EMIT flyingChanged();
    if (m_feedback)
        m_feedback->impact(ImpactStyle::Light);
    // The sign gives the side, right for a like. The drop is added to the present height, so a
    // dragged card flies on from where it was released.
    setOffset(like ? kFlyOutX : -kFlyOutX, m_offsetY + kFlyOutDrop, QStringLiteral("fly"));
    detach(flyOut(*m_flying), "lunch card fly-out");
}

// Waits for the animation, then delivers the vote. The flight is passed by value because it must
// outlive both m_flying and the screen.
QCoro::Task<void> FoodDeckScreen::flyOut(Flight flight)
{
    // These two live in the coroutine and stay readable once the screen is destroyed; members may
    // be touched only while life has not expired. Holding the model from the start also sends the
    // vote to the right session if setModel is called in mid-flight.
    const std::weak_ptr<int> life = m_life;
    const QPointer<FoodSessionModel> model = m_model;
    co_await sleep(*m_clock, kFlyOutSeconds, m_waits);
    // Completed or cancelled, the vote is handed over: the card already left the screen.
    if (life.expired()) {
        if (model)
            model->swipe(flight.dish, flight.like);
        co_return;
    }
    // Back to rest before the vote changes the deck, so the next card does not appear at the place
    // the old one flew to.
    setOffset(0, 0, QStringLiteral("follow"));
    if (model)
        model->swipe(flight.dish, flight.like);
    // Checked again because the swipe can run handlers that destroy the screen.
    if (life.expired())
        co_return;
    // Cleared only after the vote, or a second commit could take the same dish from the top of the
    // deck.
    m_flying.reset();
    Q_EMIT flyingChanged();
    if (m_finishAfterFlight) {
        m_finishAfterFlight = false;
        detach(runFinish(), "lunch finish");
    }
}

void FoodDeckScreen::finish()
{
    startFinish(true);
}

void FoodDeckScreen::showGroupResult()
{
    startFinish(false);
}

// Shared start of both ways to end swiping; they differ in the haptic alone. m_finishing stays set
// until runFinish is through, so repeated taps start one finish.
void FoodDeckScreen::startFinish(bool haptic)
{
    if (m_finishing || !m_model)
        return;
    m_finishing = true;
    if (haptic && m_feedback)
        m_feedback->impact(ImpactStyle::Medium);
    // The flying card is a vote the user cast before the done: it goes first.
    if (m_flying)
        m_finishAfterFlight = true;
    else
        detach(runFinish(), "lunch finish");
}

QCoro::Task<void> FoodDeckScreen::runFinish()
{
    // finishSwiping may outlast the screen, so m_finishing is cleared only if the screen is still
    // there.
    const std::weak_ptr<int> life = m_life;
    const QPointer<FoodSessionModel> model = m_model;
    if (model)
        co_await model->finishSwiping();
    if (life.expired())
        co_return;
    m_finishing = false;
}

void FoodDeckScreen::back()
{
    if (m_model)
        m_model->reset();
}

void FoodDeckScreen::toggleVegetarian()
{
    if (m_model)
        m_model->setFilterVegetarian(!m_model->filterVegetarian());
}

void FoodDeckScreen::toggleVegan()
{
    if (m_model)
        m_model->setFilterVegan(!m_model->filterVegan());
}

void FoodDeckScreen::togglePriceCap()
{
    if (m_model)
        m_model->setFilterPriceCap(!m_model->filterPriceCap());
}

void FoodDeckScreen::clearFilters()
{
    if (m_model)
        m_model->clearFilters();
}

void FoodDeckScreen::dismissError()
{
    if (m_model)
        m_model->setError(std::nullopt);
}

// Starts again with the same group; an empty id is passed when there is none.
void FoodDeckScreen::retryStart()
{
    if (m_model)
        m_model->startWith(m_model->group() ? m_model->group()->id : QString());
}

} // namespace qvn

#include "moc_fooddeckscreen.cpp"
