// SPDX-License-Identifier: MIT
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class NavigateModel;

/// The route problem report sheet's view of the navigate model's report: which form, scope and
/// reason, the note, where the spot is, the send button's label and state and the error; and
/// the sheet's controls as model operations with their haptics.
///
/// Every property notifies through `changed`, raised only when something shown changed. A
/// closing of the sheet by the user (`dismissedByUser`) ends a quick report as its Cancel
/// does, so the next report starts afresh, and keeps a full-form report's spot, scope, reason
/// and note; a close the model makes itself (spot picking, a sent report) never comes here.
/// Main thread only; a gone model shows the empty full form and does nothing.
class NavReportPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("navigate/navigatemodel.h")
    Q_PROPERTY(qvn::NavigateModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QVariantList reasons READ reasons CONSTANT)
    Q_PROPERTY(bool quick READ quick NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString scope READ scope NOTIFY changed)
    Q_PROPERTY(QString reason READ reason NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(QString spotTitle READ spotTitle NOTIFY changed)
    Q_PROPERTY(QString spotDetail READ spotDetail NOTIFY changed)
    Q_PROPERTY(QString segmentText READ segmentText NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)

public:
    explicit NavReportPresenter(QObject *parent = nullptr);

    [[nodiscard]] NavigateModel *model() const { return m_model; }
    void setModel(NavigateModel *model);

    /// The seven reasons in the sheet's order: maps with "raw", "title" and "symbol".
    [[nodiscard]] QVariantList reasons() const;
    [[nodiscard]] bool quick() const { return m_view.quick; }
    [[nodiscard]] QString title() const { return m_view.title; }
    /// "route" or "segment".
    [[nodiscard]] QString scope() const { return m_view.scope; }
    /// The chosen reason's wire name; empty without one.
    [[nodiscard]] QString reason() const { return m_view.reason; }
    [[nodiscard]] QString note() const { return m_view.note; }
    void setNote(const QString &note);
    [[nodiscard]] bool sending() const { return m_view.sending; }
    [[nodiscard]] QString error() const { return m_view.error; }
    [[nodiscard]] bool canSend() const { return m_view.canSend; }
    [[nodiscard]] QString spotTitle() const { return m_view.spotTitle; }
    [[nodiscard]] QString spotDetail() const { return m_view.spotDetail; }
    [[nodiscard]] QString segmentText() const { return m_view.segmentText; }
    [[nodiscard]] QString sendLabel() const { return m_view.sendLabel; }

    /// A reason by wire name; `haptic`: a light tap first (the full form's rows). Unknown
    /// names change nothing.
    Q_INVOKABLE void chooseReason(const QString &raw, bool haptic);
    /// "Whole route": a light tap; the scope becomes the whole route when it was not.
    Q_INVOKABLE void chooseWholeRoute();
    /// "A part of the route" and "Pick on the map instead": a light tap, then spot picking
    /// (the sheet closes for the map).
    Q_INVOKABLE void pickSpot();
    /// The report spot card's Cancel.
    Q_INVOKABLE void cancelPick();
    /// The sheet's Cancel: the report ends.
    Q_INVOKABLE void cancel();
    /// The user closed the sheet without Cancel (dragged it down, tapped beside it).
    Q_INVOKABLE void dismissedByUser();
    /// Sends the report; `sent` follows when the server took it (the model has closed the
    /// report then), `failed` when it did not (the sheet stays with the choices).
    Q_INVOKABLE void send();

signals:
    void modelChanged();
    void changed();
    void sent();
    void failed();

private:
    struct View
    {
        bool quick = false;
        QString title;
        QString scope;
        QString reason;
        QString note;
        bool sending = false;
        QString error;
        bool canSend = false;
        QString spotTitle;
        QString spotDetail;
        QString segmentText;
        QString sendLabel;

        friend bool operator==(const View &, const View &) = default;
    };

    [[nodiscard]] View read() const;
    void refresh();
    QCoro::Task<> sendTask();

    QPointer<NavigateModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    View m_view;
};

} // namespace qvn
