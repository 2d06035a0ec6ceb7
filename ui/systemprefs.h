// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qvn {

/// The system accessibility and display settings the kit follows: the system colour scheme
/// (used while the theme store's appearance is "system"), Reduce Motion and the text size.
/// A desktop has no such settings for apps to read, so they start from the environment
/// (QVN_COLOR_SCHEME=dark, QVN_REDUCE_MOTION=1, QVN_TEXT_SCALE=1.2) and may be set at run time
/// (the demo's debug menu, tests). Each property notifies only on a real change.
class SystemPrefs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool systemDark READ systemDark WRITE setSystemDark NOTIFY systemDarkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool accessibilityTextSize READ accessibilityTextSize NOTIFY textScaleChanged)

public:
    /// Starts from the environment variables above.
    /// (No default argument: QML must take the shared object from `create`.)
    explicit SystemPrefs(QObject *parent);

    static SystemPrefs *shared();
    static SystemPrefs *create(QQmlEngine *, QJSEngine *);

    bool systemDark() const { return m_systemDark; }
    void setSystemDark(bool dark);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    /// Factor on every text style's size, clamped to 0.5...3 (non-numbers give 1).
    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    /// The text size is one of the accessibility sizes (`isAccessibilityTextScale`).
    bool accessibilityTextSize() const { return isAccessibilityTextScale(m_textScale); }

    /// Text sizes above the largest ordinary one (23 pt body for the default 17 pt) are the
    /// accessibility sizes; layouts that stack their parts there ask this.
    [[nodiscard]] static bool isAccessibilityTextScale(double textScale);

signals:
    void systemDarkChanged();
    void reduceMotionChanged();
    void textScaleChanged();

private:
    bool m_systemDark = false;
    bool m_reduceMotion = false;
    double m_textScale = 1.0;
};

} // namespace qvn
