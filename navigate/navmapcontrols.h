// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class NavigateScreen;

/// What the map controls column and the map options menu show besides the model's own values:
/// the focused building's floors for the floor switcher, the map style (the user's setting,
/// read and written live) with its picker rows, and the floor-stack button. Notifies only on
/// real change. Made in QML with the screen; main thread.
class NavMapControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::NavigateScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    /// The focused building's levels, highest first: {id, name}. Empty for a building the venue
    /// does not know, or none.
    Q_PROPERTY(QVariantList levels READ levels NOTIFY levelsChanged)
    /// The stored map style, "apple" or "olvex"; writing it stores the setting. Other texts
    /// are ignored.
    Q_PROPERTY(QString mapStyle READ mapStyle WRITE setMapStyle NOTIFY mapStyleChanged)
    /// The picker's rows in order: {style, label} with the stored text and the shown name.
    Q_PROPERTY(QVariantList mapStyleRows READ mapStyleRows CONSTANT)
    /// The floor-stack button is offered: the vector style, and the stack can be shown or is on.
    Q_PROPERTY(bool floorStackOffered READ floorStackOffered NOTIFY floorStackChanged)
    /// The button's accessible name.
    Q_PROPERTY(QString floorStackLabel READ floorStackLabel NOTIFY floorStackChanged)

public:
    explicit NavMapControls(QObject *parent = nullptr);

    [[nodiscard]] NavigateScreen *screen() const { return m_screen; }
    void setScreen(NavigateScreen *screen);
    [[nodiscard]] QVariantList levels() const { return m_levels; }
    [[nodiscard]] QString mapStyle() const;
    void setMapStyle(const QString &raw);
    [[nodiscard]] static QVariantList mapStyleRows();
    [[nodiscard]] bool floorStackOffered() const { return m_stackOffered; }
    [[nodiscard]] QString floorStackLabel() const { return m_stackLabel; }

    /// The floor-stack button: the stack on or off, with the selection haptic.
    Q_INVOKABLE void toggleFloorStack();
    /// "Improve accuracy": the map-improvement sheet opens.
    Q_INVOKABLE void improveAccuracy();
    /// "Look Around here": the Look Around sheet at the centre the map last reported.
    Q_INVOKABLE void lookAroundHere();

Q_SIGNALS:
    void screenChanged();
    void levelsChanged();
    void mapStyleChanged();
    void floorStackChanged();

private:
    void refreshLevels();
    void refreshFloorStack();

    QPointer<NavigateScreen> m_screen;
    QVariantList m_levels;
    bool m_stackOffered = false;
    QString m_stackLabel;
};

} // namespace qvn
