// SPDX-License-Identifier: MIT
#include "ui/themestore.h"

#include "platform/feedback/feedback.h"
#include "ui/kitfeedback.h"

#include <QJSEngine>
#include <QSettings>

namespace qvn {

namespace {

// The hidden theme phrases. Compared against the normalised text, so lower-case words
// separated by single spaces.
const QString kUnlockLong = QStringLiteral("a brittle kettle hums over my cold porch");
const QString kUnlockShort = QStringLiteral("a brittle kettle hums by my old rug");
const QString kSwitchOff = QStringLiteral("copper windmills");

// Empty means the setting has not been read yet, which differs from a stored false; once filled,
// reads no longer touch the settings.
std::optional<bool> g_mirror;
ThemeStore *g_shared = nullptr; // set once the shared store is fully constructed

bool readMarauderSetting()
{
    return QSettings().value(QLatin1String(ThemeStore::kMarauderKey), false).toBool();
}

// Takes a whole code point, so letters outside the BMP are recognised too. Marks count because a
// decomposed accent is a scalar of its own and would otherwise split its word; digits and
// punctuation end in the default case.
bool isLetterOrMark(char32_t ucs)
{
    switch (QChar::category(ucs)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

} // namespace

ThemeStore::ThemeStore(QObject *parent)
    : QObject(parent)
{
    QSettings settings;
    m_marauder = settings.value(QLatin1String(kMarauderKey), false).toBool();
    m_appearance = appearanceFromRaw(settings.value(QLatin1String(kAppearanceKey)).toString());
    (void)marauderActive(); // lazy initialisation first, as any other reader would
    // The mirror may already hold another value, so it is written even though it was just read.
    // While the shared store is being built g_shared is still null, so no signal leaves a
    // half-built object.
    setMarauderActive(m_marauder);
}

ThemeStore *ThemeStore::shared()
{
    static ThemeStore *store = [] {
        auto *s = new ThemeStore(nullptr);
        g_shared = s;
        return s;
    }();
    return store;
}

ThemeStore *ThemeStore::create(QQmlEngine *, QJSEngine *)
{
    ThemeStore *store = shared();
    // Without this the QML engine would own the object returned here and could delete it, leaving
    // the static pointer in shared() dangling.
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}

void ThemeStore::setAppearance(Appearance appearance)
{
    if (appearance != m_appearance) {
        m_appearance = appearance;
        emit appearanceChanged();
    }
    QSettings().setValue(QLatin1String(kAppearanceKey), rawValue(appearance));
}

void ThemeStore::setMarauder(bool on)
{
    if (m_marauder == on)
        return;
    // The mirror goes first and may emit marauderActiveChanged before m_marauder is updated, so
    // slots on that signal must read the new state from the mirror.
    setMarauderActive(on);
    QSettings().setValue(QLatin1String(kMarauderKey), on);
    // The 0.6 s ease-in-out of the switch is played by the views keyed on `revision`.
    m_marauder = on;
    // Both members have their new values before either signal goes out, so a slot on one can read
    // the other.
    ++m_revision;
    emit marauderChanged();
    emit revisionChanged();
    KitFeedback::current().notify(NotificationType::Success);
}

QString ThemeStore::phraseLetters(const QString &text)
{
    // By Unicode scalar: a character outside the BMP becomes one space, not two.
    QList<uint> scalars = text.toUcs4();
    for (uint &ucs : scalars) {
        if (ucs != U' ' && !isLetterOrMark(char32_t(ucs)))
            ucs = U' ';
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData()), scalars.size());
}

QString ThemeStore::normalizePhrase(const QString &text)
{
    QString s = text.toLower();
    s.replace(QChar(0x2019), QLatin1Char('\''));
    s.replace(QLatin1String("i'm"), QLatin1String("i am"));
    s = phraseLetters(s);
    return s.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

std::optional<ThemeStore::PhraseMatch> ThemeStore::matchPhrase(const QString &text)
{
    const QString s = normalizePhrase(text);
    if (s.contains(kUnlockLong) || s.contains(kUnlockShort))
        return PhraseMatch::Enable;
    if (s.contains(kSwitchOff))
        return PhraseMatch::Disable;
    return std::nullopt;
}

int ThemeStore::phraseMatch(const QString &text) const
{
    const auto match = matchPhrase(text);
    // The enumerators convert to 0 and 1, so -1 cannot collide with a match.
    return match ? int(*match) : -1;
}

bool ThemeStore::marauderActive()
{
    if (!g_mirror)
        g_mirror = readMarauderSetting();
    return *g_mirror;
}

void ThemeStore::setMarauderActive(bool on)
{
    // Reading through marauderActive() fills an empty mirror from the setting, so even the first
    // write is compared with the stored state.
    const bool changed = marauderActive() != on;
    g_mirror = on;
    // Uses g_shared instead of shared(): the constructor comes through here, and calling shared()
    // then would re-enter its static initialisation.
    if (changed && g_shared)
        emit g_shared->marauderActiveChanged();
}

QString ThemeStore::rawValue(Appearance appearance)
{
    switch (appearance) {
    case Appearance::System:
        return QStringLiteral("system");
    case Appearance::Light:
        return QStringLiteral("light");
    case Appearance::Dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

ThemeStore::Appearance ThemeStore::appearanceFromRaw(const QString &raw)
{
    if (raw == QLatin1String("light"))
        return Appearance::Light;
    if (raw == QLatin1String("dark"))
        return Appearance::Dark;
    // The comparison is case-sensitive, so a stored "Dark" also ends here.
    return Appearance::System;
}

void ThemeStore::resetMirrorForTesting()
{
    g_mirror.reset();
}

} // namespace qvn

#include "moc_themestore.cpp"
