// SPDX-License-Identifier: MIT
#include "platform/feedback/recordingfeedback.h"
#include "ui/kitfeedback.h"
#include "ui/themestore.h"

#include <QtTest>

using namespace qvn;
using Match = std::optional<ThemeStore::PhraseMatch>;

// Exercises ThemeStore through its three outlets: the stored settings, the signals and the static
// mirror behind marauderActive(). Before each test, init() empties the settings, resets the mirror
// and clears the recorded feedback, so tests do not depend on their order. A restart is simulated
// by destroying a store and resetting the mirror while the settings stay. The phrase tests need no
// store, except for the form used from QML.
class TstThemeStore : public QObject
{
    Q_OBJECT

private:
    // KitFeedback is given a pointer to this member, so it has to stay alive until
    // cleanupTestCase() uninstalls it.
    RecordingFeedback m_feedback;

    // The mirror is reset last because it takes its value from the settings; resetting it before
    // the clear could bring back the previous test's theme.
    static void clearSettings()
    {
        QSettings().clear();
        QSettings().sync();
        ThemeStore::resetMirrorForTesting();
    }

private slots:
    void initTestCase()
    {
        // Must come before the first QSettings, because these names select the storage that
        // clearSettings() empties before each test.
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvaneTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_themestore"));
        KitFeedback::install(&m_feedback);
    }
    void cleanupTestCase() { KitFeedback::install(nullptr); }
    // Qt Test calls this before each test function and, in data-driven tests, before each row.
    void init()
    {
        clearSettings();
        m_feedback.clear();
    }

    // With nothing stored, the appearance follows the system, the theme is off and no switch has
    // been counted.
    void firstLaunch()
    {
        ThemeStore store(nullptr);
        QCOMPARE(store.appearance(), ThemeStore::Appearance::System);
        QCOMPARE(store.marauder(), false);
        QCOMPARE(store.revision(), 0);
        QCOMPARE(ThemeStore::marauderActive(), false);
    }

    // Only the exact lower-case words are recognised. Anything else tried here, such as other
    // capitals, an unknown word or a number, falls back to System.
    void storedAppearance_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<ThemeStore::Appearance>("expected");
        QTest::newRow("light") << QVariant("light") << ThemeStore::Appearance::Light;
        QTest::newRow("dark") << QVariant("dark") << ThemeStore::Appearance::Dark;
        QTest::newRow("system") << QVariant("system") << ThemeStore::Appearance::System;
        QTest::newRow("capitalised") << QVariant("Dark") << ThemeStore::Appearance::System;
        QTest::newRow("other word") << QVariant("sepia") << ThemeStore::Appearance::System;
        QTest::newRow("number") << QVariant(2) << ThemeStore::Appearance::System;
    }
    void storedAppearance()
    {
        QFETCH(QVariant, stored);
        QFETCH(ThemeStore::Appearance, expected);
        // Written before the store is created, so the value is there when the store reads its
        // initial state.
        QSettings().setValue(ThemeStore::kAppearanceKey, stored);
        ThemeStore store(nullptr);
        QCOMPARE(store.appearance(), expected);
    }

    void appearanceWritesEveryTimeNotifiesOnChange()
    {
        ThemeStore store(nullptr);
        QSignalSpy spy(&store, &ThemeStore::appearanceChanged);
        // System is already the current value, so no signal is sent, yet the key is now written.
        // This turns the default into a stored choice.
        store.setAppearance(ThemeStore::Appearance::System);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(QSettings().value(ThemeStore::kAppearanceKey).toString(), QStringLiteral("system"));
        store.setAppearance(ThemeStore::Appearance::Dark);
        QCOMPARE(spy.count(), 1);
        store.setAppearance(ThemeStore::Appearance::Dark);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(QSettings().value(ThemeStore::kAppearanceKey).toString(), QStringLiteral("dark"));
    }

    void persistsAcrossRestart()
    {
        {
            // The inner block destroys the first store before the restart is played through,
            // leaving only the settings to carry its state.
            ThemeStore store(nullptr);
            store.setAppearance(ThemeStore::Appearance::Light);
            store.setMarauder(true);
            // Only the theme switch counts: setting the appearance just before it did not raise
            // the revision.
            QCOMPARE(store.revision(), 1);
        }
        // A new process: the mirror starts from the setting again.
        ThemeStore::resetMirrorForTesting();
        QCOMPARE(ThemeStore::marauderActive(), true);
        ThemeStore restarted(nullptr);
        // Both values come back from the settings alone, as the new store knows nothing of the
        // first.
        QCOMPARE(restarted.appearance(), ThemeStore::Appearance::Light);
        QCOMPARE(restarted.marauder(), true);
        QCOMPARE(restarted.revision(), 0); // counts switches since launch only
    }

    void switchingTheme()
    {
        ThemeStore store(nullptr);
        QSignalSpy marauder(&store, &ThemeStore::marauderChanged);
        QSignalSpy revision(&store, &ThemeStore::revisionChanged);
        store.setMarauder(true);
        QCOMPARE(store.marauder(), true);
        QCOMPARE(ThemeStore::marauderActive(), true);
        QCOMPARE(QSettings().value(ThemeStore::kMarauderKey).toBool(), true);
        QCOMPARE(m_feedback.log(), QStringList { "notify success" });

        // The same state again: nothing written, nothing notified, no haptic.
        QSettings().setValue(ThemeStore::kMarauderKey, QStringLiteral("sentinel"));
        store.setMarauder(true);
        // The sentinel survives only if setMarauder() returns before writing. Here it differs from
        // setAppearance(), which writes even when nothing changes.
        QCOMPARE(QSettings().value(ThemeStore::kMarauderKey).toString(), QStringLiteral("sentinel"));
        QCOMPARE(store.revision(), 1);
        QCOMPARE(marauder.count(), 1);
        QCOMPARE(m_feedback.log().size(), 1);

        // Switching off is a full switch as well: it raises the revision from 1 to 2, writes the
        // key, updates the mirror and gives the same success feedback.
        store.setMarauder(false);
        QCOMPARE(store.revision(), 2);
        QCOMPARE(revision.count(), 2);
        QCOMPARE(QSettings().value(ThemeStore::kMarauderKey).toBool(), false);
        QCOMPARE(ThemeStore::marauderActive(), false);
        QCOMPARE(m_feedback.log(), (QStringList { "notify success", "notify success" }));
    }

    // An empty Match means that no phrase was found. The rows show that case, punctuation and runs
    // of white space do not matter, that a phrase may stand inside longer text, and that Enable
    // wins when both kinds occur, even if the switch-off phrase comes first.
    void phrases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Match>("expected");
        const Match enable = ThemeStore::PhraseMatch::Enable;
        const Match disable = ThemeStore::PhraseMatch::Disable;
        QTest::newRow("long unlock") << "a brittle kettle hums over my cold porch" << enable;
        QTest::newRow("short unlock") << "a brittle kettle hums by my old rug" << enable;
        QTest::newRow("switch-off") << "copper windmills" << disable;
        QTest::newRow("capitals, spaces, bang")
            << "  A Brittle   KETTLE hums over my cold porch!  " << enable;
        QTest::newRow("inside longer text") << "so copper windmills they said" << disable;
        QTest::newRow("unlock wins over switch-off")
            << "copper windmills a brittle kettle hums by my old rug" << enable;
        QTest::newRow("hyphens commas line breaks") << "a-brittle,kettle\nhums\tby my old rug" << enable;
        // The digit turns into a space, leaving "copp r windmills", which no longer contains the
        // phrase.
        QTest::newRow("digit inside a word") << "copp3r windmills" << Match();
        // The Cyrillic letter is kept as a letter but differs from the Latin o, so look-alikes do
        // not match.
        QTest::newRow("Cyrillic look-alikes") << QString::fromUtf8("c\u043Epper windmills") << Match();
        QTest::newRow("empty") << "" << Match();
        QTest::newRow("unrelated") << "library" << Match();
        // The emoji takes two UTF-16 units, and both must act as separators for the two words to
        // be found.
        QTest::newRow("emoji separates") << QString::fromUtf8("copper\U0001F600windmills") << disable;
    }
    void phrases()
    {
        QFETCH(QString, text);
        QFETCH(Match, expected);
        QCOMPARE(ThemeStore::matchPhrase(text), expected);
    }

    void apostrophes()
    {
        // Both spellings of the contraction become "i am".
        QCOMPARE(
            ThemeStore::normalizePhrase(QString::fromUtf8("I\u2019m  HERE")), QStringLiteral("i am here"));
        QCOMPARE(ThemeStore::normalizePhrase(QStringLiteral("I'm here")), QStringLiteral("i am here"));
        QCOMPARE(ThemeStore::normalizePhrase(QStringLiteral("Tim's")), QStringLiteral("tim s"));
        QCOMPARE(ThemeStore::phraseLetters(QStringLiteral("i am")), QStringLiteral("i am"));
        // The space, 1, comma and 2 each become one space, so four follow the accented word. This
        // step does not collapse runs; normalizePhrase() does, as the double space in the first
        // check shows.
        QCOMPARE(ThemeStore::phraseLetters(QString::fromUtf8("caf\u00E9 1,2")),
            QString::fromUtf8("caf\u00E9    "));
        // An apostrophe left over becomes a space and splits the word.
        QCOMPARE(ThemeStore::matchPhrase(QStringLiteral("copper wind'mills")), Match());
    }

    void appearanceRawValuesRoundTrip()
    {
        QStringList raws;
        for (auto a : ThemeStore::allAppearances()) {
            raws.append(ThemeStore::rawValue(a));
            // The raw strings are what the settings hold, so a value that did not survive this
            // round trip would be lost at the next start.
            QCOMPARE(ThemeStore::appearanceFromRaw(ThemeStore::rawValue(a)), a);
        }
        // The order is checked along with the spelling: system, light, dark.
        QCOMPARE(raws, (QStringList { "system", "light", "dark" }));
    }

    void qmlForm()
    {
        ThemeStore store(nullptr);
        // QML gets a plain int, with -1 in place of the empty optional.
        QCOMPARE(
            store.phraseMatch(QStringLiteral("copper windmills")), int(ThemeStore::PhraseMatch::Disable));
        QCOMPARE(store.phraseMatch(QStringLiteral("nothing")), -1);
    }
};

// Settings, signals and string handling work with a core application, so no display is needed.
QTEST_GUILESS_MAIN(TstThemeStore)
#include "tst_themestore.moc"
