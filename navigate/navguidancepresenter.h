// SPDX-License-Identifier: MIT
#pragma once

#include "navigate/guidancerules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class NavigateModel;

/// What the guidance layer draws, read from the navigate model: the banner (symbol, distance
/// line, instruction, floor chip, "Then" row, spoken sentence), the one notice card, the bottom
/// bar's figures and position note, the arrival card's destination, the recenter button and
/// the heading toggle; and the layer's buttons as model operations with their haptics.
///
/// Every property notifies through `changed`, raised only when something shown changed; it
/// follows the model's guidance, route, floor and position and the orientation setting. A
/// notice card's title is announced once as the card appears, unless the model already speaks
/// it (a floor change: the model says the same phrase as it starts). Times are the model's
/// clock in local time. Main thread only; a gone model shows nothing.
class NavGuidancePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("navigate/navigatemodel.h")
    Q_PROPERTY(qvn::NavigateModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY changed)
    Q_PROPERTY(QString bannerSymbol READ bannerSymbol NOTIFY changed)
    Q_PROPERTY(QString distanceLine READ distanceLine NOTIFY changed)
    Q_PROPERTY(QString instruction READ instruction NOTIFY changed)
    Q_PROPERTY(QString floorChip READ floorChip NOTIFY changed)
    Q_PROPERTY(QString thenText READ thenText NOTIFY changed)
    Q_PROPERTY(QString thenSymbol READ thenSymbol NOTIFY changed)
    Q_PROPERTY(QString spokenSentence READ spokenSentence NOTIFY changed)
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY changed)
    Q_PROPERTY(QString noticeSymbol READ noticeSymbol NOTIFY changed)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY changed)
    Q_PROPERTY(QString noticeMessage READ noticeMessage NOTIFY changed)
    Q_PROPERTY(QString noticeActionTitle READ noticeActionTitle NOTIFY changed)
    Q_PROPERTY(bool noticeBusy READ noticeBusy NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY changed)
    Q_PROPERTY(QString arrivalText READ arrivalText NOTIFY changed)
    Q_PROPERTY(bool manualSteps READ manualSteps NOTIFY changed)
    Q_PROPERTY(QString positionNotice READ positionNotice NOTIFY changed)
    Q_PROPERTY(bool hasDestination READ hasDestination NOTIFY changed)
    Q_PROPERTY(QString destinationTitle READ destinationTitle NOTIFY changed)
    Q_PROPERTY(bool arrived READ arrived NOTIFY changed)
    Q_PROPERTY(bool panned READ panned NOTIFY changed)
    Q_PROPERTY(QString headingSymbol READ headingSymbol NOTIFY changed)
    Q_PROPERTY(bool headingTinted READ headingTinted NOTIFY changed)
    Q_PROPERTY(QString headingLabel READ headingLabel NOTIFY changed)
    Q_PROPERTY(bool reportPicking READ reportPicking NOTIFY changed)

public:
    explicit NavGuidancePresenter(QObject *parent = nullptr);
    ~NavGuidancePresenter() override;

    /// While guidance runs the figures are read again this often (seconds on the model's
    /// clock): the arrival time and the position's age move without news from the model.
    static constexpr double kTickS = 5;

    [[nodiscard]] NavigateModel *model() const { return m_model; }
    void setModel(NavigateModel *model);

    [[nodiscard]] bool bannerShown() const { return m_view.bannerShown; }
    [[nodiscard]] QString bannerSymbol() const { return m_view.bannerSymbol; }
    [[nodiscard]] QString distanceLine() const { return m_view.distanceLine; }
    [[nodiscard]] QString instruction() const { return m_view.instruction; }
    [[nodiscard]] QString floorChip() const { return m_view.floorChip; }
    [[nodiscard]] QString thenText() const { return m_view.thenText; }
    [[nodiscard]] QString thenSymbol() const { return m_view.thenSymbol; }
    [[nodiscard]] QString spokenSentence() const { return m_view.spokenSentence; }
    [[nodiscard]] bool noticeShown() const { return m_view.notice.has_value(); }
    [[nodiscard]] QString noticeSymbol() const
    {
        return m_view.notice ? m_view.notice->systemImage : QString();
    }
    [[nodiscard]] QString noticeTitle() const { return m_view.notice ? m_view.notice->title : QString(); }
    [[nodiscard]] QString noticeMessage() const { return m_view.notice ? m_view.notice->message : QString(); }
    [[nodiscard]] QString noticeActionTitle() const
    {
        return m_view.notice ? m_view.notice->actionTitle : QString();
    }
    [[nodiscard]] bool noticeBusy() const { return m_view.notice && m_view.notice->busy; }
    [[nodiscard]] QString durationText() const { return m_view.durationText; }
    [[nodiscard]] QString distanceText() const { return m_view.distanceText; }
    [[nodiscard]] QString arrivalText() const { return m_view.arrivalText; }
    [[nodiscard]] bool manualSteps() const { return m_view.manualSteps; }
    [[nodiscard]] QString positionNotice() const { return m_view.positionNotice; }
    [[nodiscard]] bool hasDestination() const { return m_view.hasDestination; }
    [[nodiscard]] QString destinationTitle() const { return m_view.destinationTitle; }
    [[nodiscard]] bool arrived() const { return m_view.arrived; }
    [[nodiscard]] bool panned() const { return m_view.panned; }
    [[nodiscard]] QString headingSymbol() const { return m_view.heading.systemImage; }
    [[nodiscard]] bool headingTinted() const { return m_view.heading.tinted; }
    [[nodiscard]] QString headingLabel() const { return m_view.heading.label; }
    [[nodiscard]] bool reportPicking() const { return m_view.reportPicking; }

    /// The notice card's button: a new route from the own position.
    Q_INVOKABLE void reroute();
    Q_INVOKABLE void recenter();
    Q_INVOKABLE void nextStep();
    /// "End" and "Done": a light tap, then the route closes.
    Q_INVOKABLE void endRoute();
    Q_INVOKABLE void toggleOrientation();
    /// "Not possible here": a light tap, then the one-tap report at the user's place.
    Q_INVOKABLE void reportHere();
    /// Reads the model again (the screen's periodic position check calls it too).
    Q_INVOKABLE void refresh();

signals:
    void modelChanged();
    void changed();

private:
    struct View
    {
        bool bannerShown = false;
        QString bannerSymbol;
        QString distanceLine;
        QString instruction;
        QString floorChip;
        QString thenText;
        QString thenSymbol;
        QString spokenSentence;
        std::optional<NavNoticeCard> notice;
        QString durationText;
        QString distanceText;
        QString arrivalText;
        bool manualSteps = false;
        QString positionNotice;
        bool hasDestination = false;
        QString destinationTitle;
        bool arrived = false;
        bool panned = false;
        NavHeadingToggle heading;
        bool reportPicking = false;

        friend bool operator==(const View &, const View &) = default;
    };

    [[nodiscard]] View read() const;
    void scheduleTick();
    void cancelTick();
    void announceNewNotice(
        const std::optional<NavNoticeCard> &before, const std::optional<NavNoticeCard> &after);

    QPointer<NavigateModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    View m_view;
    std::optional<quint64> m_tick; ///< the pending periodic read on the model's clock
};

} // namespace qvn
