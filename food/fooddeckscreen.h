// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "core/types/placerecords.h"
#include "food/foodsessionmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace qvn {

class Clock;
class Feedback;
struct SlamStep;

/// The swipe deck screen's controller: which content the deck shows, its header, the first two
/// dishes as plain card values, the top card's drag (offset, like progress, the stamp's slam)
/// and the actions of the deck, its buttons, chips and empty states. It holds no session
/// logic: it reads `model` and calls its operations. Made by `FoodSwipeDeckView`; clock,
/// feedback, random source and credit come from the installed `FoodScreenServices` (none
/// installed: the system clock, no haptics).
///
/// Haptics: light per committed swipe, medium for "I'm done", medium when a stamp slams
/// (0.11 s of clock later; at once under Reduce Motion). The fly-out of a committed card takes
/// 0.25 s of clock; while it runs (`flying`) drags, the buttons and "I'm done" wait. The dish
/// reaches the model when the fly-out ends, or when the screen goes first, as long as the
/// model is still there; nothing touches a screen that is gone.
///
/// Lengths are points, right and down positive. Properties notify only on a real change.
/// Main thread only.
class FoodDeckScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::FoodSessionModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QString contentState READ contentState NOTIFY contentStateChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY contentStateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressTextChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(bool flying READ flying NOTIFY flyingChanged)
    Q_PROPERTY(double offsetX READ offsetX NOTIFY offsetChanged)
    Q_PROPERTY(double offsetY READ offsetY NOTIFY offsetChanged)
    Q_PROPERTY(double likeProgress READ likeProgress NOTIFY offsetChanged)
    Q_PROPERTY(QString offsetMotion READ offsetMotion NOTIFY offsetChanged)
    Q_PROPERTY(int slam READ slam NOTIFY slamChanged)
    Q_PROPERTY(int slamRun READ slamRun NOTIFY slamChanged)
    Q_PROPERTY(double slamTilt READ slamTilt NOTIFY slamChanged)
    Q_PROPERTY(int slamResetMs READ slamResetMs NOTIFY slamChanged)
    Q_PROPERTY(QString credit READ credit CONSTANT)
    Q_PROPERTY(QString priceCapTitle READ priceCapTitle CONSTANT)
    Q_PROPERTY(double threshold READ threshold CONSTANT)

public:
    /// The fly-out of a committed card, seconds of clock.
    static constexpr double kFlyOutSeconds = 0.25;
    /// How far a committed card flies sideways, and how much it drops meanwhile (points).
    static constexpr double kFlyOutX = 700;
    static constexpr double kFlyOutDrop = 40;

    explicit FoodDeckScreen(QObject *parent = nullptr);
    ~FoodDeckScreen() override;

    [[nodiscard]] FoodSessionModel *model() const { return m_model; }
    void setModel(FoodSessionModel *model);
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    /// "loading", "startFailed", "noCanteensOpen", "filtersExcludeAll", "cards", "counting"
    /// or "nothingEligible" (`deckContentState`).
    [[nodiscard]] QString contentState() const { return m_contentState; }
    /// The group's name, or "Just me" for a solo lunch.
    [[nodiscard]] QString title() const { return m_title; }
    /// Progress and "I'm done" show only while the deck has cards.
    [[nodiscard]] bool showsProgress() const { return m_contentState == QLatin1String("cards"); }
    [[nodiscard]] QString progressText() const { return m_progressText; }
    /// The first two deck entries, top first, as maps: id, name, price ("CHF 7.50" or ""),
    /// canteen (name or ""), diet ("Vegan", "Vegetarian" or ""), dietSymbol, hours (or ""),
    /// imageUrl (resolved, or ""), symbol (the placeholder's).
    [[nodiscard]] QVariantList cards() const { return m_cards; }
    [[nodiscard]] bool flying() const { return m_flying.has_value(); }
    [[nodiscard]] double offsetX() const { return m_offsetX; }
    [[nodiscard]] double offsetY() const { return m_offsetY; }
    /// The top card's horizontal offset / 110.
    [[nodiscard]] double likeProgress() const;
    /// How the card moves to the offset: "follow" (at once), "fly" (0.25 s ease-in) or
    /// "spring" (back to rest on a spring).
    [[nodiscard]] QString offsetMotion() const { return m_offsetMotion; }
    /// +1 while the like stamp has slammed, −1 the pass stamp, 0 none.
    [[nodiscard]] int slam() const { return m_slam; }
    /// Counts the animated slams; each increment replays the stamp's run.
    [[nodiscard]] int slamRun() const { return m_slamRun; }
    /// The last slam's random tilt, degrees in −6…+6.
    [[nodiscard]] double slamTilt() const { return m_slamTilt; }
    /// The fade of the last stamp lift, milliseconds.
    [[nodiscard]] int slamResetMs() const { return m_slamResetMs; }
    [[nodiscard]] QString credit() const { return m_credit; }
    /// "≤ CHF 8": the price-cap chip.
    [[nodiscard]] QString priceCapTitle() const;
    [[nodiscard]] double threshold() const;

    /// The drag's translation changed (nothing while flying).
    Q_INVOKABLE void drag(double dx, double dy);
    /// The drag ended at translation `t` with horizontal velocity `vx` (points per second):
    /// commits past the threshold or on a far enough flick, else springs back.
    Q_INVOKABLE void release(double t, double vx);
    /// Likes or passes the top card: nothing while flying or without cards.
    Q_INVOKABLE void commit(bool like);
    /// "I'm done": medium haptic, then the model finishes (after a running fly-out). Once.
    Q_INVOKABLE void finish();
    /// "Show the group result": the model finishes, no haptic. Once.
    Q_INVOKABLE void showGroupResult();
    /// Back to the groups: the model's reset.
    Q_INVOKABLE void back();
    Q_INVOKABLE void toggleVegetarian();
    Q_INVOKABLE void toggleVegan();
    Q_INVOKABLE void togglePriceCap();
    Q_INVOKABLE void clearFilters();
    /// The error pill's retry: the error goes.
    Q_INVOKABLE void dismissError();
    /// "Try again" after a failed start: the same group (or solo) again.
    Q_INVOKABLE void retryStart();

Q_SIGNALS:
    void modelChanged();
    void reduceMotionChanged();
    void contentStateChanged();
    void titleChanged();
    void progressTextChanged();
    void cardsChanged();
    void flyingChanged();
    void offsetChanged();
    void slamChanged();

private:
    struct Flight
    {
        DishDTO dish;
        bool like = false;
    };

    void refresh();
    void refreshTitle();
    void setOffset(double x, double y, const QString &motion);
    void applySlam(const SlamStep &step);
    void startFinish(bool haptic);
    QCoro::Task<void> flyOut(Flight flight);
    QCoro::Task<void> slamHaptic(double delay);
    QCoro::Task<void> runFinish();
    [[nodiscard]] QVariantMap cardOf(const DishDTO &dish) const;

    /// Lives exactly as long as the screen: a task holding a weak copy knows whether the screen
    /// still exists, even while its destructor cancels the waits.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    Clock *m_clock = nullptr;
    std::unique_ptr<Clock> m_ownClock;
    Feedback *m_feedback = nullptr;
    std::function<quint32(quint32)> m_random;
    CancelToken m_waits;

    QPointer<FoodSessionModel> m_model;
    bool m_reduceMotion = false;
    QString m_contentState = QStringLiteral("loading");
    QString m_title;
    QString m_progressText;
    QVariantList m_cards;
    QString m_topId;
    std::optional<Flight> m_flying;
    bool m_finishAfterFlight = false;
    bool m_finishing = false;
    double m_offsetX = 0;
    double m_offsetY = 0;
    QString m_offsetMotion = QStringLiteral("follow");
    int m_slam = 0;
    int m_slamRun = 0;
    double m_slamTilt = 0;
    int m_slamResetMs = 0;
    QString m_credit;
};

} // namespace qvn
