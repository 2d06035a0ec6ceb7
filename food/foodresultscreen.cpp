// SPDX-License-Identifier: MIT
#include "food/foodresultscreen.h"

#include "core/appmodel.h"
#include "food/engine/lunchresulttexts.h"
#include "food/foodresultcards.h"
#include "food/foodscreenservices.h"
#include "platform/clock/systemclock.h"
#include "platform/feedback/feedback.h"

namespace qvn {

// Keeps the lunch result screen in step with its session model. Model signals lead to `rebuild()`,
// which computes the whole screen as one map and announces it only when it differs from the last.
// Live updates and confetti also depend on whether the screen is showing, so model changes and
// visibility changes both run the same two checks. User actions go to the model as detached tasks,
// and their effects come back through its signals. Tasks that return to this object after a wait
// first check a weak copy of `m_life`.
FoodResultScreen::FoodResultScreen(QObject *parent)
    : QObject(parent)
{
    if (const FoodScreenServices *installed = FoodScreenServices::installed()) {
        m_clock = installed->model.clock;
        m_feedback = installed->model.feedback;
        m_location = installed->model.currentLocation;
    }
    // Covers both no installed services and services without a clock. The screen owns this
    // fallback, while an installed clock is only borrowed.
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    // Fills the view before a model exists; with neither session nor error the main block is
    // "loading".
    rebuild();
}

FoodResultScreen::~FoodResultScreen()
{
    // The life token goes first: cancelling can resume a waiting task during this destructor, and
    // that task must already find the screen expired.
    m_life.reset();
    m_waits.cancel();
    // `m_live` records that this screen started live updates, so a stop is sent only to match its
    // own start.
    if (m_model && m_live)
        m_model->stopLive();
}

void FoodResultScreen::setModel(FoodSessionModel *model)
{
    if (m_model == model)
        return;
    if (m_model) {
        // Disconnecting before the stop keeps signals of the old model from reaching this screen
        // during the change. Clearing `m_live` then lets `followLive()` start the new model.
        disconnect(m_model, nullptr, this, nullptr);
        if (m_live)
            m_model->stopLive();
        m_live = false;
    }
    m_model = model;
    if (m_model) {
        // Anything the view is computed from may change through these signals. One operation may
        // raise several of them; the comparison at the end of `rebuild()` drops the runs that
        // change nothing.
        for (auto changed : { &FoodSessionModel::sessionChanged, &FoodSessionModel::extrasChanged,
                 &FoodSessionModel::errorChanged, &FoodSessionModel::busyChanged,
                 &FoodSessionModel::canteensByIdChanged, &FoodSessionModel::canteenExtrasChanged,
                 &FoodSessionModel::dishesChanged })
            connect(m_model, changed, this, &FoodResultScreen::rebuild);
        // Live updates start only once there is a session, so a session that arrives while the
        // screen is showing has to trigger the check again.
        connect(m_model, &FoodSessionModel::sessionChanged, this, &FoodResultScreen::followLive);
        connect(m_model, &FoodSessionModel::celebrateChanged, this, &FoodResultScreen::takeCelebration);
    }
    Q_EMIT modelChanged();
    rebuild();
    // The new model may already have a session or a pending celebration, for which no signal will
    // come, so both checks run once by hand.
    followLive();
    takeCelebration();
}

void FoodResultScreen::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    Q_EMIT showingChanged();
    // Hiding stops live updates. Showing starts them and also picks up a celebration that was left
    // pending in the model while the screen was hidden.
    followLive();
    takeCelebration();
}

void FoodResultScreen::setParchment(bool on)
{
    if (m_parchment == on)
        return;
    m_parchment = on;
    Q_EMIT parchmentChanged();
    // The parchment flag goes into each option card's badge, so the cards must be computed again.
    rebuild();
}

// Acts only on a change of state, so repeated calls are harmless. If the session disappears while
// the screen is showing, neither branch applies and live updates go on until the screen hides or
// the model is replaced.
void FoodResultScreen::followLive()
{
    if (!m_model)
        return;
    if (m_showing && !m_live && m_model->session()) {
        // Set before the call, so that a session change raised inside `startLive()` comes back
        // here without starting a second time.
        m_live = true;
        m_model->startLive();
    } else if (!m_showing && m_live) {
        m_live = false;
        m_model->stopLive();
    }
}

void FoodResultScreen::takeCelebration()
{
    if (!m_model || !m_showing || !m_model->celebrate())
        return;
    setShowConfetti(true);
    // Uses up the flag so that one celebration plays once. If this raises `celebrateChanged`, the
    // nested call ends at the guard above.
    m_model->setCelebrate(false);
    detach(endConfetti(++m_confettiRun), "confetti");
}

QCoro::Task<void> FoodResultScreen::endConfetti(quint64 run)
{
    // Taken before the wait and kept in the task itself, because afterwards `this` may be gone.
    // The life test must therefore stand before the read of `m_confettiRun`: if run 2 starts while
    // run 1 waits, run 1 wakes, finds 1 ≠ 2 and leaves the confetti on.
    const std::weak_ptr<int> life = m_life;
    const bool waited = co_await sleep(*m_clock, kConfettiSeconds, m_waits);
    // A newer celebration keeps its own time.
    if (waited && !life.expired() && run == m_confettiRun)
        setShowConfetti(false);
}

void FoodResultScreen::setShowConfetti(bool on)
{
    if (m_showConfetti == on)
        return;
    m_showConfetti = on;
    Q_EMIT showConfettiChanged();
}

std::optional<MyLocation> FoodResultScreen::here() const
{
    return m_location ? m_location() : std::nullopt;
}

// One numbering serves `rebuild()` and `guide()`: any negative index is the top pick, 0 the first
// runner-up. Indexes past the list or past `kRunnerUps` give nothing, as does a missing model,
// session or recommendation.
std::optional<RecommendationOptionDTO> FoodResultScreen::optionAt(int index) const
{
    if (!m_model || !m_model->session() || !m_model->session()->recommendation)
        return std::nullopt;
    const RecommendationDTO &recommendation = *m_model->session()->recommendation;
    if (index < 0)
        return recommendation.top;
    if (index < kRunnerUps && index < recommendation.runnerUps.size())
        return recommendation.runnerUps.at(index);
    return std::nullopt;
}

// Computes everything afresh and must work without a model, so each value has a fallback. A new
// entry belongs before the comparison at the end.
void FoodResultScreen::rebuild()
{
    QVariantMap view;
    const FoodSessionModel *m = m_model;
    const std::optional<FoodSessionDTO> session = m ? m->session() : std::nullopt;
    const bool isFinal = session && FoodSessionModel::isClosed(*session);
    qint64 done = 0;
    const qint64 members = session ? session->members.size() : 0;
    if (session) {
        for (const FoodSessionMemberDTO &member : session->members)
            done += member.done ? 1 : 0;
    }
    const std::optional<RecommendationOptionDTO> top = optionAt(-1);
    const FoodSessionModel::Busy busy = m ? m->busy() : FoodSessionModel::Busy::none;
    const QString myId = m && m->app() && m->app()->me() ? m->app()->me()->id : QString();

    view.insert(QStringLiteral("isFinal"), isFinal);
    view.insert(QStringLiteral("title"), isFinal ? tr("It's decided") : tr("Group favourite"));
    const std::optional<LunchPill> pill = lunchProgressPill(done, members);
    view.insert(QStringLiteral("progressText"), pill ? pill->text : QString());
    view.insert(QStringLiteral("progressKind"), pill ? pill->kind : QString());
    view.insert(QStringLiteral("progressSymbol"), pill ? pill->symbol : QString());
    view.insert(QStringLiteral("liveHint"), isFinal ? QString() : tr("Updates live as others finish"));
    QString leading;
    // The leading line is for an open round with a top pick; once the round is final the text
    // stays empty.
    if (!isFinal && top && m) {
        const std::optional<DishDTO> dish = m->dish(*top);
        const std::optional<CanteenDTO> canteen = m->canteen(*top);
        leading = lunchLeadingLine(dish ? std::optional(dish->name) : std::nullopt,
            canteen ? std::optional(canteen->name) : std::nullopt, done, members);
    }
    view.insert(QStringLiteral("leadingLine"), leading);
    const std::optional<QString> decider = m && m->extras() ? m->extras()->decidedBy : std::nullopt;
    // An empty `myId` means nobody is signed in and is passed as no id, so that "" is never
    // compared as if it were a user.
    const std::optional<QString> decidedBy
        = lunchDecidedByLine(isFinal, decider, myId.isEmpty() ? std::nullopt : std::optional(myId),
            decider && m ? m->user(*decider) : std::nullopt, members);
    view.insert(QStringLiteral("decidedByLine"), decidedBy.value_or(QString()));
    view.insert(QStringLiteral("showsDecideNow"), m && m->isHost() && !isFinal);
    // A second tap while the group's round is being changed would change it twice.
    view.insert(QStringLiteral("decideEnabled"), busy != FoodSessionModel::Busy::decide);
    view.insert(QStringLiteral("newRoundEnabled"), busy != FoodSessionModel::Busy::newRound);
    view.insert(QStringLiteral("swipeAgainEnabled"), busy != FoodSessionModel::Busy::restart);
    view.insert(QStringLiteral("error"), m ? m->errorText() : QString());

    const std::optional<QString> reason = m ? m->emptyReason() : std::nullopt;
    // A top pick wins over everything, even an error. Without one, a session or an error gives
    // "empty", so a failed load doesn't stay on "loading".
    view.insert(QStringLiteral("mainBlock"),
        top                                ? QStringLiteral("cards")
            : session || (m && m->error()) ? QStringLiteral("empty")
                                           : QStringLiteral("loading"));
    view.insert(QStringLiteral("emptyMessage"), lunchEmptyMessage(reason, isFinal));
    view.insert(QStringLiteral("emptySymbol"), lunchEmptySymbol(reason));
    view.insert(QStringLiteral("emptySleeping"), lunchEmptySleeps(reason));

    // Read once per rebuild, so the top pick and the runner-ups are measured from the same
    // position.
    const std::optional<MyLocation> position = here();
    view.insert(QStringLiteral("top"),
        top && m ? FoodResultCards::option(*m, *top, isFinal, m_parchment, position) : QVariantMap());
    QVariantList runnerUps;
    // Asks for each slot up to the limit; with a single runner-up, index 0 adds a card and the
    // later ones add nothing.
    for (int i = 0; i < kRunnerUps && m; ++i) {
        if (const std::optional<RecommendationOptionDTO> option = optionAt(i))
            runnerUps.append(FoodResultCards::option(*m, *option, isFinal, m_parchment, position));
    }
    view.insert(QStringLiteral("runnerUps"), runnerUps);

    view.insert(QStringLiteral("likedHeader"), isFinal ? tr("Liked together") : tr("Liked together so far"));
    QVariantList liked;
    if (m) {
        for (const FoodSessionExtras::Liked &item : m->likedTogether())
            liked.append(FoodResultCards::liked(*m, item));
    }
    view.insert(QStringLiteral("liked"), liked);

    view.insert(QStringLiteral("progressHeader"), isFinal ? tr("Who swiped") : tr("Live progress"));
    QVariantList rows;
    // A lunch with one member has no group progress to show, so its list stays empty.
    if (m && session && members >= 2) {
        for (const FoodSessionExtras::Member &member : m->memberProgress())
            rows.append(FoodResultCards::member(*m, member, myId));
    }
    view.insert(QStringLiteral("members"), rows);

    // Compares the complete map, so QML bindings are not run again when nothing visible changed.
    if (view == m_view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void FoodResultScreen::decide()
{
    if (!m_model)
        return;
    if (m_feedback)
        m_feedback->impact(ImpactStyle::Medium);
    // Not waited for here; the model's busy, session and error signals bring the outcome into
    // `rebuild()`.
    detach(m_model->decide(), "lunch decide");
}

void FoodResultScreen::newRound()
{
    if (!m_model)
        return;
    if (m_feedback)
        m_feedback->impact(ImpactStyle::Medium);
    detach(m_model->newRound(), "lunch new round");
}

void FoodResultScreen::restart()
{
    if (m_model)
        detach(m_model->restart(), "lunch restart");
}

void FoodResultScreen::reset()
{
    if (m_model)
        m_model->reset();
}

void FoodResultScreen::refresh()
{
    if (m_model)
        detach(m_model->refresh(), "lunch refresh");
}

void FoodResultScreen::pullRefresh()
{
    detach(awaitRefresh(), "lunch pull to refresh");
}

// Reports the end of a pull even without a model, so whoever waits for `refreshed` isn't left
// waiting. The life check comes after the wait because the screen may go while the model
// refreshes.
QCoro::Task<void> FoodResultScreen::awaitRefresh()
{
    const std::weak_ptr<int> life = m_life;
    if (m_model)
        co_await m_model->refresh();
    if (!life.expired())
        Q_EMIT refreshed();
}

void FoodResultScreen::guide(int index)
{
    const std::optional<RecommendationOptionDTO> option = optionAt(index);
    if (!option || !m_model)
        return;
    // Navigation needs both a destination and an app. Telling the group, below, doesn't depend on
    // it and needs only a known canteen.
    if (const std::optional<Destination> destination = m_model->destination(*option);
        destination && m_model->app())
        m_model->app()->navigate(*destination);
    // Only the top pick tells the group where it goes.
    if (index < 0) {
        if (const std::optional<CanteenDTO> canteen = m_model->canteen(*option))
            detach(m_model->setDestination(canteen->id), "lunch destination");
    }
}

} // namespace qvn

#include "moc_foodresultscreen.cpp"
