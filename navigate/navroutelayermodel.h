// SPDX-License-Identifier: MIT
#pragma once

#include "platform/clock/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class NavigateModel;

/// What the route layer's views show of the navigation model, in the words and numbers they
/// draw, and the actions of their controls. Holds no route data of its own: every property is
/// derived from the model (and the text size the view hands in) and notifies through `changed`
/// only when one of them really changed. The arrival time is derived again every 30 s of the
/// model's clock while a route is shown.
///
/// Main thread only; the model is not owned (a model that goes away leaves every property
/// empty).
class NavRouteLayerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::NavigateModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY changed)
    Q_PROPERTY(bool hasRoute READ hasRoute NOTIFY changed)
    Q_PROPERTY(QString destinationTitle READ destinationTitle NOTIFY changed)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY changed)
    Q_PROPERTY(bool viaServer READ viaServer NOTIFY changed)
    Q_PROPERTY(QString arrivalText READ arrivalText NOTIFY changed)
    Q_PROPERTY(QStringList headerWarnings READ headerWarnings NOTIFY changed)
    Q_PROPERTY(QStringList moreWarnings READ moreWarnings NOTIFY changed)
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount NOTIFY changed)
    Q_PROPERTY(int listedStep READ listedStep NOTIFY changed)
    Q_PROPERTY(int summaryStep READ summaryStep NOTIFY changed)
    Q_PROPERTY(bool stepFree READ stepFree NOTIFY changed)
    Q_PROPERTY(QString routeVertical READ routeVertical NOTIFY changed)
    Q_PROPERTY(QString routeVerticalName READ routeVerticalName NOTIFY changed)
    Q_PROPERTY(QString routeVerticalSymbol READ routeVerticalSymbol NOTIFY changed)
    Q_PROPERTY(bool hasVerticalOverride READ hasVerticalOverride NOTIFY changed)
    Q_PROPERTY(QString statusState READ statusState NOTIFY changed)
    Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY changed)

public:
    explicit NavRouteLayerModel(QObject *parent = nullptr);
    ~NavRouteLayerModel() override;

    static constexpr double kArrivalRefreshS = 30;

    [[nodiscard]] NavigateModel *model() const { return m_model; }
    void setModel(NavigateModel *model);
    /// The kit's text-size factor; accessibility sizes move all warnings but the first into
    /// the summary.
    [[nodiscard]] double textScale() const { return m_textScale; }
    void setTextScale(double scale);

    [[nodiscard]] bool hasRoute() const { return m_v.hasRoute; }
    [[nodiscard]] QString destinationTitle() const { return m_v.destinationTitle; }
    [[nodiscard]] QString startLabel() const { return m_v.startLabel; }
    [[nodiscard]] QString durationText() const { return m_v.durationText; }
    [[nodiscard]] QString distanceText() const { return m_v.distanceText; }
    [[nodiscard]] bool viaServer() const { return m_v.viaServer; }
    /// "Arrive at " and the time; empty when the route's duration gives no arrival.
    [[nodiscard]] QString arrivalText() const { return m_v.arrivalText; }
    [[nodiscard]] QStringList headerWarnings() const { return m_v.headerWarnings; }
    [[nodiscard]] QStringList moreWarnings() const { return m_v.moreWarnings; }
    /// One map per step: "text", "symbol", "levelLine" (empty without a level).
    [[nodiscard]] QVariantList steps() const { return m_v.steps; }
    [[nodiscard]] int stepCount() const { return int(m_v.steps.size()); }
    /// The step highlighted in the list (the first on the shown floor), -1 for none.
    [[nodiscard]] int listedStep() const { return m_v.listedStep; }
    /// The step the summary shows, -1 without steps.
    [[nodiscard]] int summaryStep() const { return m_v.summaryStep; }
    [[nodiscard]] bool stepFree() const { return m_v.stepFree; }
    /// "any", "stairs" or "lift": the choice in effect for the shown route.
    [[nodiscard]] QString routeVertical() const { return m_v.routeVertical; }
    [[nodiscard]] QString routeVerticalName() const { return m_v.routeVerticalName; }
    [[nodiscard]] QString routeVerticalSymbol() const { return m_v.routeVerticalSymbol; }
    [[nodiscard]] bool hasVerticalOverride() const { return m_v.hasVerticalOverride; }
    /// "locating", "loading", "error", "choosingStart" or "none".
    [[nodiscard]] QString statusState() const { return m_v.statusState; }
    /// The device knows where it is.
    [[nodiscard]] bool hasPosition() const { return m_v.hasPosition; }

    /// A tapped step of the list: its floor on the map unless it has none, is outdoors or is
    /// shown already.
    Q_INVOKABLE void selectStep(int index);
    Q_INVOKABLE void setStepFree(bool on);
    /// "any", "stairs" or "lift"; other texts do nothing.
    Q_INVOKABLE void setRouteVertical(const QString &vertical);
    Q_INVOKABLE void useForAllRoutes();
    /// A light haptic, then the spot the route cannot pass is picked.
    Q_INVOKABLE void notPossibleHere();
    /// A light haptic, then the problem report opens.
    Q_INVOKABLE void reportProblem();
    /// A light haptic, then the route closes.
    Q_INVOKABLE void endRoute();
    /// The status card's retry: the last request again with the step-free setting; without one
    /// the route closes.
    Q_INVOKABLE void retry();
    /// The last request again without step-free for this once (the setting stays); nothing
    /// without one.
    Q_INVOKABLE void showRouteWithStairs();
    /// The venue's load again (only the venue: the shown route stays).
    Q_INVOKABLE void retryVenue();

signals:
    void modelChanged();
    void changed();

private:
    struct Values
    {
        bool hasRoute = false;
        QString destinationTitle;
        QString startLabel;
        QString durationText;
        QString distanceText;
        bool viaServer = false;
        QString arrivalText;
        QStringList headerWarnings;
        QStringList moreWarnings;
        QVariantList steps;
        int listedStep = -1;
        int summaryStep = -1;
        bool stepFree = false;
        QString routeVertical = QStringLiteral("any");
        QString routeVerticalName;
        QString routeVerticalSymbol;
        bool hasVerticalOverride = false;
        QString statusState = QStringLiteral("none");
        bool hasPosition = false;
        friend bool operator==(const Values &, const Values &) = default;
    };

    void refresh();
    [[nodiscard]] Values derive() const;
    void scheduleArrivalRefresh();
    void stopArrivalRefresh();
    void requestAgain(std::optional<bool> stepFree);

    QPointer<NavigateModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    double m_textScale = 1;
    Values m_v;
    std::optional<Clock::Token> m_arrivalTimer;
};

} // namespace qvn
