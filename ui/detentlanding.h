// SPDX-License-Identifier: MIT
#pragma once

#include "ui/paneldetent.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

/// The landing of a sheet at a detent: every landing plays a light haptic, announces the
/// detent's name to the screen reader and shows it (`shown`) for 900 ms, counted from the
/// latest landing. `token` numbers the landings, so a reset scheduled by an older landing does
/// nothing after a newer one.
///
/// QML: `shown` is -1 while nothing is shown, else the detent's raw value; `shownName` is its
/// display name or "".
class DetentLanding : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int shown READ shownRaw NOTIFY shownChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY shownChanged)
    Q_PROPERTY(qint64 token READ token NOTIFY tokenChanged)
    Q_PROPERTY(int resetDelayMs READ resetDelayMs WRITE setResetDelayMs NOTIFY resetDelayMsChanged)

public:
    explicit DetentLanding(QObject *parent = nullptr);

    std::optional<PanelDetent> shown() const { return m_shown; }
    int shownRaw() const { return m_shown ? int(*m_shown) : -1; }
    QString shownName() const { return m_shown ? panelDetentName(*m_shown) : QString(); }
    qint64 token() const { return m_token; }
    int resetDelayMs() const { return m_resetDelayMs; }
    void setResetDelayMs(int ms);

    /// Lands on `detent`: shows it, counts the landing, plays the light haptic, announces the
    /// name, and schedules the reset. No check against the previous detent.
    void land(PanelDetent detent);
    /// QML form of `land`; raw values other than 0, 1, 2 are ignored with a warning.
    Q_INVOKABLE void landRaw(int detent);
    /// The scheduled reset of the landing numbered `token`: clears `shown` only if no later
    /// landing happened.
    void expire(qint64 token);

signals:
    void shownChanged();
    void tokenChanged();
    void resetDelayMsChanged();

private:
    void setShown(std::optional<PanelDetent> shown);

    std::optional<PanelDetent> m_shown;
    qint64 m_token = 0;
    int m_resetDelayMs = 900;
};

} // namespace qvn
