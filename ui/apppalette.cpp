// SPDX-License-Identifier: MIT
#include "ui/apppalette.h"

#include "ui/systemprefs.h"
#include "ui/themestore.h"

#include <QJSEngine>

namespace qvn {

// Resolves colour tokens against two flags, dark and parchment, derived from the theme store and
// the system preferences. The connected signals all run refresh, which recomputes both flags and
// emits paletteChanged only if one differs. Colours are looked up on each read, so a reader that
// keeps one must fetch it again after that signal.
AppPalette::AppPalette(ThemeStore *store, SystemPrefs *prefs, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_prefs(prefs)
{
    connect(store, &ThemeStore::appearanceChanged, this, &AppPalette::refresh);
    connect(store, &ThemeStore::marauderChanged, this, &AppPalette::refresh);
    connect(store, &ThemeStore::marauderActiveChanged, this, &AppPalette::refresh);
    connect(prefs, &SystemPrefs::systemDarkChanged, this, &AppPalette::refresh);
    m_dark = false;
    m_parchment = false;
    refresh();
    // The first refresh counts as a change when the app starts dark or in parchment; the reset
    // makes the count begin at the starting state.
    m_revision = 0;
}

AppPalette *AppPalette::shared()
{
    static AppPalette *palette = new AppPalette(ThemeStore::shared(), SystemPrefs::shared());
    return palette;
}

AppPalette *AppPalette::create(QQmlEngine *, QJSEngine *)
{
    AppPalette *p = shared();
    QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
    return p;
}

QColor AppPalette::color(ThemeColor::Token token) const
{
    return ThemeColor::resolve(token, m_dark, m_parchment);
}

QColor AppPalette::named(const QString &name) const
{
    const auto token = ThemeColor::fromName(name);
    return token ? color(*token) : QColor();
}

void AppPalette::refresh()
{
    bool dark = false;
    switch (m_store->appearance()) {
    case ThemeStore::Appearance::System:
        dark = m_prefs->systemDark();
        break;
    case ThemeStore::Appearance::Light:
        dark = false;
        break;
    case ThemeStore::Appearance::Dark:
        dark = true;
        break;
    }
    // The mirror is what every other colour reader sees; the palette follows it too.
    const bool parchment = ThemeStore::marauderActive();
    // A system scheme change alters nothing under a fixed appearance, so bindings are spared a
    // re-read.
    if (dark == m_dark && parchment == m_parchment)
        return;
    // Stored before the signal, because bindings read the flags while it is being delivered.
    m_dark = dark;
    m_parchment = parchment;
    ++m_revision;
    emit paletteChanged();
}

} // namespace qvn

#include "moc_apppalette.cpp"
