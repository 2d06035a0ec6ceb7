// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace qvn {

/// The two look settings of the app: the colour-scheme choice (`appearance`) and the hidden
/// parchment-and-ink theme (`marauder`), both kept in the settings ("qvn.theme.appearance",
/// "qvn.theme.marauder") across launches. `revision` counts theme switches since launch; views
/// that play the theme-change transition key on it.
///
/// The hidden theme has no visible setting: the search field hands its text to
/// `matchPhrase`, and on a match the caller switches with `setMarauder`.
///
/// Code without access to the store (palette colours, marker images, canvas drawing) reads
/// the process-wide mirror `ThemeStore::marauderActive()`, equal to `marauder` of the live
/// store from its creation on.
///
/// QML: the singleton `ThemeStore` is the app's one store (`ThemeStore::shared()`).
/// Main thread only.
class ThemeStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Appearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool marauder READ marauder NOTIFY marauderChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    enum class Appearance { System, Light, Dark };
    Q_ENUM(Appearance)
    enum class PhraseMatch { Enable, Disable };
    Q_ENUM(PhraseMatch)

    /// Loads the persisted settings and sets the mirror to `marauder`.
    /// (No default argument: QML must take the shared store from `create`, not build its own.)
    explicit ThemeStore(QObject *parent);

    /// The app's store, created on first use; lives until the process ends.
    static ThemeStore *shared();
    static ThemeStore *create(QQmlEngine *, QJSEngine *);

    Appearance appearance() const { return m_appearance; }
    /// Notifies only on a change, but writes the setting on every call.
    void setAppearance(Appearance appearance);
    bool marauder() const { return m_marauder; }
    qint64 revision() const { return m_revision; }

    /// Switches the hidden theme. Nothing happens when it is already in that state; otherwise
    /// the mirror and the setting are written, `marauder` and `revision` change together and
    /// the success haptic plays.
    Q_INVOKABLE void setMarauder(bool on);

    /// Whether `text` holds a hidden theme phrase: lower-cased, the typographic apostrophe
    /// made plain, "i'm" spelt out, everything but letters and spaces made a space, spaces
    /// collapsed; then the unlock phrases (enable) before the switch-off phrase (disable),
    /// as substrings anywhere. Pure.
    static std::optional<PhraseMatch> matchPhrase(const QString &text);
    /// QML form of `matchPhrase`: `ThemeStore.Enable`, `ThemeStore.Disable` or -1.
    Q_INVOKABLE int phraseMatch(const QString &text) const;
    /// Steps 1-5 of `matchPhrase`: the text the phrases are searched in.
    static QString normalizePhrase(const QString &text);
    /// The letters filter of `matchPhrase`: letters (and marks) and U+0020 pass, every other
    /// scalar becomes one space.
    static QString phraseLetters(const QString &text);

    /// Process-wide mirror of the hidden-theme flag; on first read it comes from the setting.
    static bool marauderActive();

    /// All appearances in their order: system, light, dark.
    static QList<Appearance> allAppearances()
    {
        return { Appearance::System, Appearance::Light, Appearance::Dark };
    }
    /// Raw values "system", "light", "dark"; anything else reads as `System`.
    static QString rawValue(Appearance appearance);
    static Appearance appearanceFromRaw(const QString &raw);

    static constexpr const char *kAppearanceKey = "qvn.theme.appearance";
    static constexpr const char *kMarauderKey = "qvn.theme.marauder";

    /// Tests only: forget the mirror, so the next read initialises it from the setting again.
    static void resetMirrorForTesting();

signals:
    void appearanceChanged();
    void marauderChanged();
    void revisionChanged();
    /// The mirror changed (any store, any caller); palettes re-resolve on it.
    void marauderActiveChanged();

private:
    static void setMarauderActive(bool on);

    qint64 m_revision = 0;
    bool m_marauder = false;
    Appearance m_appearance = Appearance::System;
};

} // namespace qvn
