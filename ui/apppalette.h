// SPDX-License-Identifier: MIT
#pragma once

#include "ui/themecolor.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qvn {

class ThemeStore;
class SystemPrefs;

/// The palette the screens draw with: every `ThemeColor` token resolved for the current style
/// (the theme store's appearance, or the system's scheme under "system") and the hidden-theme
/// flag. Bindings to its colours re-evaluate when either changes (`paletteChanged`), so a
/// component bound to `AppPalette.surface` re-colours on a theme switch by itself.
///
/// Also carries the kit's names for some tokens (`accentStrong`, `accentSoft`, `accentMuted`,
/// `surfaceMuted`, `dangerSoft`, `successSoft`, `warning`, `warningSoft`).
class AppPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY paletteChanged)
    Q_PROPERTY(bool parchment READ parchment NOTIFY paletteChanged)
    Q_PROPERTY(int revision READ revision NOTIFY paletteChanged)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentDeep READ accentDeep NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentTint READ accentTint NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentTintStrong READ accentTintStrong NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentBright READ accentBright NOTIFY paletteChanged)
    Q_PROPERTY(QColor indigo READ indigo NOTIFY paletteChanged)
    Q_PROPERTY(QColor indigoBright READ indigoBright NOTIFY paletteChanged)
    Q_PROPERTY(QColor background READ background NOTIFY paletteChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY paletteChanged)
    Q_PROPERTY(QColor surfaceSunken READ surfaceSunken NOTIFY paletteChanged)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY paletteChanged)
    Q_PROPERTY(QColor floorSlab READ floorSlab NOTIFY paletteChanged)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY paletteChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY paletteChanged)
    Q_PROPERTY(QColor dangerTint READ dangerTint NOTIFY paletteChanged)
    Q_PROPERTY(QColor success READ success NOTIFY paletteChanged)
    Q_PROPERTY(QColor successTint READ successTint NOTIFY paletteChanged)
    Q_PROPERTY(QColor amber READ amber NOTIFY paletteChanged)
    Q_PROPERTY(QColor amberTint READ amberTint NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentStrong READ accentStrong NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentMuted READ accentMuted NOTIFY paletteChanged)
    Q_PROPERTY(QColor surfaceMuted READ surfaceMuted NOTIFY paletteChanged)
    Q_PROPERTY(QColor dangerSoft READ dangerSoft NOTIFY paletteChanged)
    Q_PROPERTY(QColor successSoft READ successSoft NOTIFY paletteChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY paletteChanged)
    Q_PROPERTY(QColor warningSoft READ warningSoft NOTIFY paletteChanged)

public:
    /// Follows `store` and `prefs` (both must outlive the palette).
    AppPalette(ThemeStore *store, SystemPrefs *prefs, QObject *parent = nullptr);

    /// The app's palette over the shared store and preferences.
    static AppPalette *shared();
    static AppPalette *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return m_dark; }
    bool parchment() const { return m_parchment; }
    /// Counts changes of the resolved colours.
    int revision() const { return m_revision; }
    QColor color(ThemeColor::Token token) const;
    /// The sheets' shadow colour #141C20 (its opacity is the caller's).
    QColor shadow() const { return QColor(0x14, 0x1C, 0x20); }

    /// A token by name, for code that picks colours from data; invalid colour for unknown names.
    Q_INVOKABLE QColor named(const QString &name) const;
    Q_INVOKABLE QString hexString(const QColor &color) const { return ThemeColor::hexString(color); }

    QColor accent() const { return color(ThemeColor::Token::accent); }
    QColor onAccent() const { return color(ThemeColor::Token::onAccent); }
    QColor accentDeep() const { return color(ThemeColor::Token::accentDeep); }
    QColor accentTint() const { return color(ThemeColor::Token::accentTint); }
    QColor accentTintStrong() const { return color(ThemeColor::Token::accentTintStrong); }
    QColor accentBright() const { return color(ThemeColor::Token::accentBright); }
    QColor indigo() const { return color(ThemeColor::Token::indigo); }
    QColor indigoBright() const { return color(ThemeColor::Token::indigoBright); }
    QColor background() const { return color(ThemeColor::Token::background); }
    QColor surface() const { return color(ThemeColor::Token::surface); }
    QColor surfaceSunken() const { return color(ThemeColor::Token::surfaceSunken); }
    QColor hairline() const { return color(ThemeColor::Token::hairline); }
    QColor floorSlab() const { return color(ThemeColor::Token::floorSlab); }
    QColor textPrimary() const { return color(ThemeColor::Token::textPrimary); }
    QColor textSecondary() const { return color(ThemeColor::Token::textSecondary); }
    QColor textTertiary() const { return color(ThemeColor::Token::textTertiary); }
    QColor danger() const { return color(ThemeColor::Token::danger); }
    QColor dangerTint() const { return color(ThemeColor::Token::dangerTint); }
    QColor success() const { return color(ThemeColor::Token::success); }
    QColor successTint() const { return color(ThemeColor::Token::successTint); }
    QColor amber() const { return color(ThemeColor::Token::amber); }
    QColor amberTint() const { return color(ThemeColor::Token::amberTint); }
    QColor accentStrong() const { return color(ThemeColor::Token::accentDeep); }
    QColor accentSoft() const { return color(ThemeColor::Token::accentTint); }
    QColor accentMuted() const { return color(ThemeColor::Token::accentBright); }
    QColor surfaceMuted() const { return color(ThemeColor::Token::surfaceSunken); }
    QColor dangerSoft() const { return color(ThemeColor::Token::dangerTint); }
    QColor successSoft() const { return color(ThemeColor::Token::successTint); }
    QColor warning() const { return color(ThemeColor::Token::amber); }
    QColor warningSoft() const { return color(ThemeColor::Token::amberTint); }

signals:
    void paletteChanged();

private:
    void refresh();

    ThemeStore *m_store;
    SystemPrefs *m_prefs;
    bool m_dark = false;
    bool m_parchment = false;
    int m_revision = 0;
};

} // namespace qvn
