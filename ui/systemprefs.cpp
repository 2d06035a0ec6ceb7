// SPDX-License-Identifier: MIT
#include "ui/systemprefs.h"

#include <QJSEngine>
#include <algorithm>
#include <cmath>

namespace qvn {

SystemPrefs::SystemPrefs(QObject *parent)
    : QObject(parent)
{
    m_systemDark
        = qEnvironmentVariable("QVN_COLOR_SCHEME").compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0;
    m_reduceMotion = qEnvironmentVariableIntValue("QVN_REDUCE_MOTION") != 0;
    bool ok = false;
    const double scale = qEnvironmentVariable("QVN_TEXT_SCALE").toDouble(&ok);
    // An unset or unparsable variable keeps the default of 1. A number goes through the setter for
    // its clamping, so 5 starts as 3.
    if (ok)
        setTextScale(scale);
}

SystemPrefs *SystemPrefs::shared()
{
    // Created on first use and never deleted, so the pointer stays valid until the process ends.
    static SystemPrefs *prefs = new SystemPrefs(nullptr);
    return prefs;
}

SystemPrefs *SystemPrefs::create(QQmlEngine *, QJSEngine *)
{
    SystemPrefs *p = shared();
    // Otherwise the QML engine would own the singleton and delete it with itself, leaving
    // `shared()` with a dangling pointer.
    QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
    return p;
}

void SystemPrefs::setSystemDark(bool dark)
{
    if (dark == m_systemDark)
        return;
    m_systemDark = dark;
    emit systemDarkChanged();
}

void SystemPrefs::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

bool SystemPrefs::isAccessibilityTextScale(double textScale)
{
    return std::isfinite(textScale) && textScale > 23.0 / 17.0;
}

void SystemPrefs::setTextScale(double scale)
{
    // NaN must go before the clamp, which would let it through. It never equals itself, so each
    // call would then notify.
    scale = std::isfinite(scale) ? std::clamp(scale, 0.5, 3.0) : 1.0;
    if (scale == m_textScale)
        return;
    m_textScale = scale;
    emit textScaleChanged();
}

} // namespace qvn

#include "moc_systemprefs.cpp"
