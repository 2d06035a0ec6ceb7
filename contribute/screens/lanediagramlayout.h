// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/lanediagram.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// `LaneDiagram` for the QML diagram: the lane (its raw name, "middle" for an unknown one),
/// corridor width and lane offset in metres, the measured walls (metres or undefined) and the
/// strip's width in points in; positions (points from the strip's leading edge) and texts out.
/// Every output notifies with `changed`. Main thread.
class LaneDiagramLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lane READ lane WRITE setLane NOTIFY changed)
    Q_PROPERTY(double widthM READ widthM WRITE setWidthM NOTIFY changed)
    Q_PROPERTY(double offsetM READ offsetM WRITE setOffsetM NOTIFY changed)
    Q_PROPERTY(QVariant wallLeft READ wallLeft WRITE setWallLeft NOTIFY changed)
    Q_PROPERTY(QVariant wallRight READ wallRight WRITE setWallRight NOTIFY changed)
    Q_PROPERTY(double stripWidth READ stripWidth WRITE setStripWidth NOTIFY changed)
    Q_PROPERTY(double bandLeft READ bandLeft NOTIFY changed)
    Q_PROPERTY(double bandWidth READ bandWidth NOTIFY changed)
    Q_PROPERTY(double lineLeft READ lineLeft NOTIFY changed)
    Q_PROPERTY(bool dotShown READ dotShown NOTIFY changed)
    Q_PROPERTY(double dotLeft READ dotLeft NOTIFY changed)
    Q_PROPERTY(QString widthText READ widthText NOTIFY changed)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)

public:
    using QObject::QObject;

    [[nodiscard]] QString lane() const { return m_lane; }
    void setLane(const QString &lane);
    [[nodiscard]] double widthM() const { return m_widthM; }
    void setWidthM(double metres);
    [[nodiscard]] double offsetM() const { return m_offsetM; }
    void setOffsetM(double metres);
    [[nodiscard]] QVariant wallLeft() const { return m_wallLeft; }
    void setWallLeft(const QVariant &metres);
    [[nodiscard]] QVariant wallRight() const { return m_wallRight; }
    void setWallRight(const QVariant &metres);
    [[nodiscard]] double stripWidth() const { return m_stripWidth; }
    void setStripWidth(double points);

    // The geometry getters share one pattern: build a diagram from the stored inputs, then scale
    // it to the current strip width. Reading several outputs between two changes therefore gives
    // positions that belong together.
    [[nodiscard]] double bandLeft() const { return diagram().bandLeft(m_stripWidth); }
    [[nodiscard]] double bandWidth() const { return diagram().bandWidth(m_stripWidth); }
    [[nodiscard]] double lineLeft() const { return diagram().lineLeft(m_stripWidth); }
    // QML has to test this before using dotLeft, because the 0 returned there for a missing dot is
    // also a valid position.
    [[nodiscard]] bool dotShown() const { return diagram().dotLeft(m_stripWidth).has_value(); }
    [[nodiscard]] double dotLeft() const { return diagram().dotLeft(m_stripWidth).value_or(0); }
    [[nodiscard]] QString widthText() const { return diagram().widthText(); }
    // An absent distance text becomes an empty string, since the property has no way to carry an
    // optional.
    [[nodiscard]] QString distanceText() const { return diagram().distanceText().value_or(QString()); }
    [[nodiscard]] QString accessibleLabel() const { return diagram().accessibilityLabel(); }

    [[nodiscard]] LaneDiagram diagram() const;

Q_SIGNALS:
    // Shared by inputs and outputs: a change to one input, such as the strip width, makes QML read
    // the positions and texts again.
    void changed();

private:
    // Defined in the source file, so it can be instantiated there alone; the public setters are
    // its callers.
    template <typename T> void set(T &field, const T &value);

    // The lane, width and offset start at the same defaults as LaneDiagram, so an untouched layout
    // describes a middle lane in a 3.0 m corridor.
    QString m_lane = QStringLiteral("middle");
    double m_widthM = 3.0;
    double m_offsetM = 1.0;
    // Both walls start as invalid variants, which diagram() reads as unmeasured, so no dot is
    // shown until QML supplies both.
    QVariant m_wallLeft;
    QVariant m_wallRight;
    // Zero until QML sets it. The inner width is then max(0 − 8, 1) = 1 point, so positions are
    // finite but meaningless until a real width arrives.
    double m_stripWidth = 0;
};

} // namespace qvn
