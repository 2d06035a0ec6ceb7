// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/contributescreen.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class ContributeController;

/// The blocked-passage sheet's state over the walk controller of `screen`: the six reasons in
/// their fixed order, the chosen one (none at first; a choice can be changed but not undone),
/// the note as typed, and the report button (disabled without a reason or while the controller
/// reroutes, its label then "Finding another way…").
///
/// `submit()` hands the reason and the note, unchanged, to the controller's blocked report and
/// emits `finished()` once that returns, whatever came of it; the sheet then closes. The report
/// belongs to the controller: it runs on when the sheet (and this model) goes first, and
/// nothing then runs on the model. Main thread.
class BlockedSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContributeScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    /// [{raw, title, symbol}] in the order the sheet shows them.
    Q_PROPERTY(QVariantList reasons READ reasons CONSTANT)
    /// The chosen reason's index in `reasons`; -1 for none.
    Q_PROPERTY(int reason READ reason NOTIFY reasonChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool rerouting READ rerouting NOTIFY reroutingChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY reroutingChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    explicit BlockedSheetModel(QObject *parent = nullptr);

    [[nodiscard]] ContributeScreen *screen() const { return m_screen; }
    void setScreen(ContributeScreen *screen);
    [[nodiscard]] static QVariantList reasons();
    [[nodiscard]] int reason() const { return m_reason; }
    [[nodiscard]] QString note() const { return m_note; }
    void setNote(const QString &note);
    [[nodiscard]] bool rerouting() const;
    [[nodiscard]] bool canSubmit() const { return m_reason >= 0 && !rerouting() && !m_sending; }
    [[nodiscard]] QString submitLabel() const;
    [[nodiscard]] bool sending() const { return m_sending; }

    /// Chooses the reason at `index` with the selection haptic; other indexes are ignored.
    Q_INVOKABLE void select(int index);
    /// Sends the report; nothing without a reason or while one is on its way.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void screenChanged();
    void reasonChanged();
    void noteChanged();
    void reroutingChanged();
    void canSubmitChanged();
    void sendingChanged();
    /// The report returned: the sheet closes.
    void finished();

private:
    [[nodiscard]] ContributeController *controller() const;
    void setSending(bool sending);

    QPointer<ContributeScreen> m_screen;
    QMetaObject::Connection m_rerouting;
    int m_reason = -1;
    QString m_note;
    bool m_sending = false;
};

} // namespace qvn
