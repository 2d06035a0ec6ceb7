// SPDX-License-Identifier: MIT
// The figure's description: presets, palette positions, the JSON forms, the random figure and
// the pose texts.
#include "core/types/avatarpose.h"
#include "profile/avatar/engine/avatarpalette.h"
#include "profile/avatar/engine/avatarspec.h"

#include <QJsonDocument>
#include <QtTest>
#include <limits>

using namespace qvn;

namespace {

// Checks the data side of the figure: looking up presets, wrapping palette positions, reading and
// writing the JSON forms, drawing random figures and reading pose texts. Most tests take their
// cases from a data function of the same name, and this helper turns literal JSON text into the
// object that the reader expects. The random test instead counts many seeded draws and judges the
// counts statistically.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestAvatarSpec : public QObject
{
    Q_OBJECT

private slots:
    void presetLookup_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<AvatarSpec>>("expected");
        QTest::newRow("polly") << "polly" << std::optional(AvatarSpec { 0, 2, 3, 1, 0, 1 });
        // Finding the last entry shows that the search runs through the whole table.
        QTest::newRow("ada, the last") << "ada" << std::optional(AvatarSpec { 5, 2, 4, 2, 2, 1 });
        // "Polly" is the preset's display name, not its id, and the comparison is case-sensitive,
        // so nothing is found.
        QTest::newRow("capital letter") << "Polly" << std::optional<AvatarSpec>();
        QTest::newRow("empty") << "" << std::optional<AvatarSpec>();
        QTest::newRow("owl, no such preset") << "owl" << std::optional<AvatarSpec>();
    }
    void presetLookup()
    {
        QFETCH(QString, id);
        QFETCH(std::optional<AvatarSpec>, expected);
        QCOMPARE(AvatarSpec::preset(id), expected);
    }

    void presetTable()
    {
        QStringList ids;
        for (const auto &preset : AvatarSpec::presets())
            ids << preset.id;
        // Compares order as well as content, since the grid shows the presets in table order.
        QCOMPARE(ids, QStringList({ "polly", "max", "lena", "jo", "sam", "ada" }));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(AvatarSpec::fallback, (AvatarSpec { 1, 1, 0, 0, 0, 0 }));
    }

    void palettePositions_data()
    {
        QTest::addColumn<AvatarPalette::List>("list");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<quint32>("rgb");
        // The cast and the u suffix give the values exactly the types of their columns, which
        // QTest checks when a row is filled.
        QTest::newRow("skin 0") << AvatarPalette::List::skin << qint64(0) << 0xF6D7C3u;
        QTest::newRow("skin 6 wraps to the first") << AvatarPalette::List::skin << qint64(6) << 0xF6D7C3u;
        QTest::newRow("hair 13, the second") << AvatarPalette::List::hair << qint64(13) << 0x5A3825u;
        // -1 % 6 is -1 in C++; adding 6 gives 5, the last position. -7 leaves the same remainder
        // and ends at the same colour.
        QTest::newRow("outfit -1, the last") << AvatarPalette::List::outfit << qint64(-1) << 0x8B6CC9u;
        QTest::newRow("outfit -7, the last") << AvatarPalette::List::outfit << qint64(-7) << 0x8B6CC9u;
        QTest::newRow("skin 99 is position 3") << AvatarPalette::List::skin << qint64(99) << 0xA8714Au;
        // INT64_MIN % 6 = -2, INT64_MAX % 6 = 1.
        QTest::newRow("INT64_MIN") << AvatarPalette::List::skin << std::numeric_limits<qint64>::min()
                                   << 0x7A4E2Fu;
        QTest::newRow("INT64_MAX") << AvatarPalette::List::skin << std::numeric_limits<qint64>::max()
                                   << 0xEBC09Fu;
    }
    void palettePositions()
    {
        QFETCH(AvatarPalette::List, list);
        QFETCH(qint64, value);
        QFETCH(quint32, rgb);
        QCOMPARE(AvatarPalette::rgb(list, value), rgb);
    }

    void fromJson_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<std::optional<AvatarSpec>>("expected");
        // Six different values, so that two fields swapped by the reader would show up.
        QTest::newRow("record names")
            << object(R"({"skin":1,"hair":2,"hairColor":3,"outfit":4,"outfitColor":5,"accessory":6})")
            << std::optional(AvatarSpec { 1, 2, 3, 4, 5, 6 });
        QTest::newRow("wire names") << object(
            R"({"skin":1,"hair":2,"hair_color":3,"outfit":4,"outfit_color":5,"accessory":6})")
                                    << std::optional(AvatarSpec { 1, 2, 3, 4, 5, 6 });
        // Both spellings are present with different values, and the 1 under "hairColor" is
        // expected, not the 2.
        QTest::newRow("record name wins") << object(
            R"({"skin":0,"hair":0,"hairColor":1,"hair_color":2,"outfit":0,"outfitColor":0,"accessory":0})")
                                          << std::optional(AvatarSpec { 0, 0, 1, 0, 0, 0 });
        // Reading does not wrap or clamp: 99 and -3 arrive unchanged and are only interpreted when
        // the figure is drawn.
        QTest::newRow("out of range values are kept")
            << object(R"({"skin":99,"hair":-3,"hairColor":0,"outfit":4,"outfitColor":0,"accessory":9})")
            << std::optional(AvatarSpec { 99, -3, 0, 4, 0, 9 });
        QTest::newRow("no accessory")
            << object(R"({"skin":1,"hair":2,"hairColor":3,"outfit":4,"outfitColor":5})")
            << std::optional<AvatarSpec>();
        QTest::newRow("a fraction") << object(
            R"({"skin":1.5,"hair":2,"hairColor":3,"outfit":4,"outfitColor":5,"accessory":0})")
                                    << std::optional<AvatarSpec>();
        QTest::newRow("text") << object(
            R"({"skin":"1","hair":2,"hairColor":3,"outfit":4,"outfitColor":5,"accessory":0})")
                              << std::optional<AvatarSpec>();
        // 1e300 is finite and whole, so only the range limit can reject it.
        QTest::newRow("past 64 bits")
            << object(R"({"skin":1e300,"hair":2,"hairColor":3,"outfit":4,"outfitColor":5,"accessory":0})")
            << std::optional<AvatarSpec>();
    }
    void fromJson()
    {
        QFETCH(QJsonObject, json);
        QFETCH(std::optional<AvatarSpec>, expected);
        QCOMPARE(AvatarSpec::fromJson(json), expected);
    }

    void wireJsonRoundTrip()
    {
        const AvatarSpec spec { 5, 2, 4, 2, 2, 1 };
        const QJsonObject wire = spec.toWireJson();
        // QJsonObject returns its keys sorted, so this list is alphabetical and not in field
        // order.
        QCOMPARE(wire.keys(),
            QStringList({ "accessory", "hair", "hair_color", "outfit", "outfit_color", "skin" }));
        // Reading back goes through the snake_case spelling, because the written object has no
        // "hairColor" or "outfitColor".
        QCOMPARE(AvatarSpec::fromJson(wire), spec);
    }

    // Each field uniform over the builder's values: a chi-square test over 10^5 seeded draws,
    // against the 0.1 % critical values (5 degrees of freedom 20.52, 3 degrees 16.27).
    void randomIsUniform()
    {
        // The fixed seed makes the draws, and so the verdict, the same on each run; with a random
        // seed a correct generator would still fail now and then.
        QRandomGenerator generator(20261214);
        constexpr int kDraws = 100000;
        // One row per field and one column per value, all starting at zero.
        std::array<std::array<int, 6>, 6> counts {};
        for (int i = 0; i < kDraws; ++i) {
            const AvatarSpec spec = AvatarSpec::random(generator);
            const qint64 fields[]
                = { spec.skin, spec.hair, spec.hairColor, spec.outfit, spec.outfitColor, spec.accessory };
            for (size_t f = 0; f < 6; ++f) {
                // Must precede the count, since the value is used as an array index.
                QVERIFY(fields[f] >= 0 && fields[f] < 6);
                ++counts[f][size_t(fields[f])];
            }
        }
        // How many values each field may take, in the same order as the fields array above; the
        // two must be changed together.
        const int values[] = { 6, 6, 6, 4, 6, 4 };
        for (size_t f = 0; f < 6; ++f) {
            // About 16666.7 per value for a field with six values, and 25000 for one with four.
            const double expected = double(kDraws) / values[f];
            double chi = 0;
            for (int v = 0; v < 6; ++v) {
                const double seen = counts[f][size_t(v)];
                // Outfit and accessory stop at 3, so their columns 4 and 5 must stay empty and are
                // left out of the sum.
                if (v >= values[f]) {
                    QCOMPARE(seen, 0.0);
                    continue;
                }
                // For example, 16800 hits where 16666.7 are expected add about 1.07 to the sum.
                chi += (seen - expected) * (seen - expected) / expected;
            }
            QVERIFY2(chi < (values[f] == 6 ? 20.52 : 16.27),
                qPrintable(QStringLiteral("field %1: chi² %2").arg(f).arg(chi)));
        }
    }

    void poseTexts_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("badge");
        QTest::newRow("eating") << "eating" << true << "fork.knife";
        QTest::newRow("Eating") << "Eating" << false << "";
        // Both this row and the one above expect no badge; the known column is what tells a real
        // idle pose from an unreadable text.
        QTest::newRow("idle has no badge") << "idle" << true << "";
        QTest::newRow("walking") << "walking" << true << "figure.walk";
    }
    void poseTexts()
    {
        QFETCH(QString, raw);
        QFETCH(bool, known);
        QFETCH(QString, badge);
        const auto pose = avatarPoseFromRaw(raw);
        QCOMPARE(pose.has_value(), known);
        // An unknown text is read as idle here, so it ends without a badge. The empty default
        // turns a missing badge into a text that can be compared with the column.
        QCOMPARE(badgeSymbol(avatarPoseOrIdle(raw)).value_or(QString()), badge);
    }
};

QTEST_GUILESS_MAIN(TestAvatarSpec)
#include "tst_avatarspec.moc"
