// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "food/foodsessionmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace qvn {

class Clock;
class Feedback;

/// The lunch result screen's controller: everything the screen shows, derived from `model` as
/// plain values recomputed on each change of it (header, progress, the main block with its
/// cards or empty state, liked-together rows, member rows, which actions are enabled), and the
/// screen's actions. It holds no session logic: it reads the model and calls its operations.
///
/// While `showing`, the model's live updates run (started once a session exists); they stop
/// when it is no longer shown or the screen goes. A celebration of the model shows the
/// confetti for kConfettiSeconds of clock and sets the model's flag back, also when it is set
/// already as the screen appears.
///
/// Haptics: medium for "Decide now" and "Start a new round". Clock, feedback and the current
/// position come from the installed `FoodScreenServices` (none: the system clock, silent, no
/// position). Properties notify only on a real change. Main thread only.
class FoodResultScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::FoodSessionModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(bool parchment READ parchment WRITE setParchment NOTIFY parchmentChanged)
    Q_PROPERTY(bool showConfetti READ showConfetti NOTIFY showConfettiChanged)
    Q_PROPERTY(QVariantMap view READ view NOTIFY viewChanged)

public:
    /// How long the confetti stays, seconds of clock.
    static constexpr double kConfettiSeconds = 2.6;
    /// Runner-ups shown at most.
    static constexpr int kRunnerUps = 2;

    explicit FoodResultScreen(QObject *parent = nullptr);
    ~FoodResultScreen() override;

    [[nodiscard]] FoodSessionModel *model() const { return m_model; }
    void setModel(FoodSessionModel *model);
    [[nodiscard]] bool showing() const { return m_showing; }
    void setShowing(bool showing);
    /// The parchment theme: wax seals instead of the top pick's pill.
    [[nodiscard]] bool parchment() const { return m_parchment; }
    void setParchment(bool on);
    [[nodiscard]] bool showConfetti() const { return m_showConfetti; }

    /// The screen as one map, replaced as a whole on a change: isFinal, title, progressText,
    /// progressKind, progressSymbol ("" without members), liveHint, leadingLine, decidedByLine
    /// ("" when absent), showsDecideNow, decideEnabled, newRoundEnabled, swipeAgainEnabled,
    /// error, mainBlock ("cards", "empty" or "loading"), emptyMessage, emptySymbol,
    /// emptySleeping, top (a FoodResultCards::option map), runnerUps (at most kRunnerUps),
    /// likedHeader, liked, progressHeader, members (empty below two members).
    [[nodiscard]] QVariantMap view() const { return m_view; }

    /// "Decide now": medium haptic, then the model decides.
    Q_INVOKABLE void decide();
    /// "Start a new round" in the dialog: medium haptic, then the model's new round.
    Q_INVOKABLE void newRound();
    /// "Swipe again": the model's restart.
    Q_INVOKABLE void restart();
    /// "Change group": the model's reset.
    Q_INVOKABLE void reset();
    /// The error pill's retry; not awaited by anyone.
    Q_INVOKABLE void refresh();
    /// Pull to refresh: emits `refreshed` when the model's refresh has ended.
    Q_INVOKABLE void pullRefresh();
    /// "Guide me there" of option `index` (−1 the top pick, else a runner-up): the navigate tab
    /// with its destination when there is one; the top pick also tells the server where the
    /// group goes, when its canteen is known.
    Q_INVOKABLE void guide(int index);

Q_SIGNALS:
    void modelChanged();
    void showingChanged();
    void parchmentChanged();
    void showConfettiChanged();
    void viewChanged();
    /// A pull to refresh ended.
    void refreshed();

private:
    void rebuild();
    void followLive();
    void takeCelebration();
    void setShowConfetti(bool on);
    [[nodiscard]] std::optional<RecommendationOptionDTO> optionAt(int index) const;
    [[nodiscard]] std::optional<MyLocation> here() const;
    QCoro::Task<void> endConfetti(quint64 run);
    QCoro::Task<void> awaitRefresh();

    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    Clock *m_clock = nullptr;
    std::unique_ptr<Clock> m_ownClock;
    Feedback *m_feedback = nullptr;
    std::function<std::optional<MyLocation>()> m_location;
    CancelToken m_waits;

    QPointer<FoodSessionModel> m_model;
    bool m_showing = false;
    bool m_live = false; ///< this screen started the model's live updates
    bool m_parchment = false;
    bool m_showConfetti = false;
    quint64 m_confettiRun = 0;
    QVariantMap m_view;
};

} // namespace qvn
