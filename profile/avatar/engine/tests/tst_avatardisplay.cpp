// SPDX-License-Identifier: MIT
// What an avatar view shows for a record and a caller's extra photo address.
#include "profile/avatar/engine/avatardisplay.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qvn;

namespace {

// Checks which photo address and which figure are chosen for a record together with a caller's
// extra address. The small builders make records of one kind each, and the data function pairs
// them with an expected result. The test function then runs the choice once per row and compares
// the address and the figure separately. A result with neither stands for the initials.
AvatarDTO record(const QString &kind)
{
    AvatarDTO dto;
    dto.kind = kind;
    return dto;
}

// Takes an optional so that a photo record can lack its address altogether, which is a different
// input from an address that is present but empty.
AvatarDTO photo(const std::optional<QString> &url)
{
    AvatarDTO dto = record(QStringLiteral("photo"));
    dto.photoUrl = url;
    return dto;
}

AvatarDTO presetRecord(const QString &id)
{
    AvatarDTO dto = record(QStringLiteral("preset"));
    dto.presetId = id;
    return dto;
}

// Parses the text into the record's spec as it stands, without checking it for the six figure
// keys, so a row can also pass an incomplete or wrongly typed description.
AvatarDTO builder(const char *spec)
{
    AvatarDTO dto = record(QStringLiteral("builder"));
    dto.spec = QJsonDocument::fromJson(spec).object();
    return dto;
}

AvatarDisplay show(std::optional<QString> address, std::optional<AvatarSpec> figure)
{
    return AvatarDisplay { std::move(address), figure };
}

} // namespace

class TestAvatarDisplay : public QObject
{
    Q_OBJECT

private slots:
    void choose_data()
    {
        QTest::addColumn<std::optional<AvatarDTO>>("avatar");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<AvatarDisplay>("expected");
        // An empty optional: no figure is expected, which leaves the initials when there is no
        // photo address either.
        const std::optional<AvatarSpec> initials;
        const QString url = QStringLiteral("/api/users/7/photo/1");
        const QString other = QStringLiteral("https://cdn.example/p.jpg");
        QTest::newRow("no record: initials") << std::optional<AvatarDTO>() << "" << show({}, initials);
        QTest::newRow("no record, extra address")
            << std::optional<AvatarDTO>() << other << show(other, initials);
        QTest::newRow("Photo kind") << std::optional(photo(url)) << "" << show(url, initials);
        // Both addresses are present here, and only the caller's is expected back.
        QTest::newRow("extra address wins") << std::optional(photo(url)) << other << show(other, initials);
        QTest::newRow("photo without address") << std::optional(photo({})) << "" << show({}, initials);
        QTest::newRow("photo with an empty address")
            << std::optional(photo(QString())) << "" << show({}, initials);
        QTest::newRow("kind in other letters loads nothing")
            << std::optional(record(QStringLiteral("Photo"))) << "" << show({}, initials);
        // This record has a photo address but no preset id, so the one row shows two rules: the
        // address is ignored because the kind is not "photo", and the figure falls back.
        AvatarDTO preset = record(QStringLiteral("preset"));
        preset.photoUrl = url;
        QTest::newRow("an address on another kind is not loaded")
            << std::optional(preset) << "" << show({}, AvatarSpec::fallback);
        QTest::newRow("unknown kind")
            << std::optional(record(QStringLiteral("emoji"))) << "" << show({}, initials);
        // The expected numbers repeat the "lena" entry of the preset table and must change with
        // it.
        QTest::newRow("preset lena") << std::optional(presetRecord(QStringLiteral("lena"))) << ""
                                     << show({}, AvatarSpec { 1, 3, 2, 3, 5, 3 });
        QTest::newRow("unknown preset: fallback")
            << std::optional(presetRecord(QStringLiteral("owl"))) << "" << show({}, AvatarSpec::fallback);
        QTest::newRow("preset without id: fallback")
            << std::optional(record(QStringLiteral("preset"))) << "" << show({}, AvatarSpec::fallback);
        QTest::newRow("builder") << std::optional(
            builder(R"({"skin":4,"hair":0,"hair_color":1,"outfit":2,"outfit_color":3,"accessory":1})"))
                                 << "" << show({}, AvatarSpec { 4, 0, 1, 2, 3, 1 });
        QTest::newRow("builder without spec: fallback")
            << std::optional(record(QStringLiteral("builder"))) << "" << show({}, AvatarSpec::fallback);
        // The value of "skin" is text and the other five keys are missing, so reading the spec
        // gives none and the fallback is expected.
        QTest::newRow("builder with an unreadable spec: fallback")
            << std::optional(builder(R"({"skin":"pale"})")) << "" << show({}, AvatarSpec::fallback);
        // Address and figure do not exclude each other: both are expected, so the figure can be
        // drawn while the photo is not there yet.
        QTest::newRow("builder and an extra address: figure until the photo")
            << std::optional(
                   builder(R"({"skin":0,"hair":0,"hairColor":0,"outfit":0,"outfitColor":0,"accessory":0})"))
            << other << show(other, AvatarSpec { 0, 0, 0, 0, 0, 0 });
    }
    void choose()
    {
        QFETCH(std::optional<AvatarDTO>, avatar);
        QFETCH(QString, extra);
        QFETCH(AvatarDisplay, expected);
        const AvatarDisplay shown = AvatarDisplay::choose(avatar, extra);
        // Two comparisons instead of one on the whole struct, so that a failure tells which half
        // is wrong.
        QCOMPARE(shown.photoAddress, expected.photoAddress);
        QCOMPARE(shown.figure, expected.figure);
    }
};

// Runs the test without a GUI application. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAvatarDisplay)
#include "tst_avatardisplay.moc"
