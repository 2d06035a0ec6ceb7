// SPDX-License-Identifier: MIT
// The map's configuration keys: what a valid value gives, and that an unusable one falls back
// with exactly one warning while an absent one falls back silently.
#include "core/appconfig.h"
#include "core/types/campusdefaults.h"
#include "core/urlpath.h"

#include <QtTest>

using namespace qvn;

namespace {

// A global because a Qt message handler is a plain function and cannot capture anything. Tests set
// it to zero just before the calls they measure.
int g_warnings = 0;
QtMessageHandler g_previous = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        ++g_warnings;
    // Passing the message on keeps the earlier handler working. That one belongs to Qt Test, which
    // prints messages and matches them against `ignoreMessage`.
    g_previous(type, context, message);
}

// The centre expected wherever the key is absent or unusable.
const NavLonLat kOrigin { CampusDefaults::originLon, CampusDefaults::originLat };

} // namespace

// Table-driven tests that build an AppConfig from a set of keys and compare what it made of them.
// In the tables a null QString means that the key is absent, while an empty one means that it is
// present without content. The difference matters: for many keys the first falls back silently and
// the second warns. Tests of single keys pass a hash to `make`; others go through `readConfigKeys`
// to cover the file and the environment as well.
class TestAppConfig : public QObject
{
    Q_OBJECT

private slots:
    // Installed once for the whole run, so warnings are counted in each test, though not each test
    // looks at the count.
    void initTestCase() { g_previous = qInstallMessageHandler(countWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(g_previous); }

    // A row sets at most one key and lists the expected result for all three settings. It thereby
    // also shows that a bad value for one key leaves the other two at their defaults.
    void mapKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // a null text: the key is absent
        QTest::addColumn<QString>("tileBase");
        QTest::addColumn<QString>("building");
        QTest::addColumn<NavLonLat>("centre");
        QTest::addColumn<int>("warnings");

        // Without a key of its own the tile base is derived from the API address given to `make`.
        const QString tilesOfApi = QStringLiteral("https://api.example/tiles");
        const QString fallbackCode = QString(CampusDefaults::buildingCode);
        const char *tiles = AppConfig::kTileBaseURLKey;
        const char *building = AppConfig::kDefaultBuildingKey;
        const char *centre = AppConfig::kCampusCentreKey;

        QTest::newRow("nothing given") << "" << QString() << tilesOfApi << fallbackCode << kOrigin << 0;
        // The trailing slash is dropped, so paths can be appended without doubling it.
        QTest::newRow("tiles valid") << tiles << "https://tiles.example/base/"
                                     << "https://tiles.example/base" << fallbackCode << kOrigin << 0;
        QTest::newRow("tiles plain http") << tiles << "http://127.0.0.1:9000"
                                          << "http://127.0.0.1:9000" << fallbackCode << kOrigin << 0;
        QTest::newRow("tiles not a URL")
            << tiles << "tiles here" << tilesOfApi << fallbackCode << kOrigin << 1;
        QTest::newRow("tiles ftp") << tiles << "ftp://tiles.example" << tilesOfApi << fallbackCode << kOrigin
                                   << 1;
        // A string literal arrives as an empty but non-null QString, so the key is present and its
        // value counts as unusable.
        QTest::newRow("tiles empty") << tiles << "" << tilesOfApi << fallbackCode << kOrigin << 1;
        // Surrounding blanks are trimmed, which also explains the blank row below: nothing remains
        // of it, so it warns like an empty value.
        QTest::newRow("building valid") << building << " HG " << tilesOfApi << "HG" << kOrigin << 0;
        QTest::newRow("building empty") << building << "" << tilesOfApi << fallbackCode << kOrigin << 1;
        QTest::newRow("building blank") << building << "   " << tilesOfApi << fallbackCode << kOrigin << 1;
        // Longitude comes first, and a blank after the comma is accepted.
        QTest::newRow("centre valid") << centre << "7.4386, 46.9511" << tilesOfApi << fallbackCode
                                      << NavLonLat { 7.4386, 46.9511 } << 0;
        // The limits themselves, 180 degrees of longitude and 90 of latitude, are still valid. The
        // two "off the globe" rows step just past them.
        QTest::newRow("centre on the edge")
            << centre << "-180,90" << tilesOfApi << fallbackCode << NavLonLat { -180, 90 } << 0;
        QTest::newRow("centre one number")
            << centre << "7.4386" << tilesOfApi << fallbackCode << kOrigin << 1;
        QTest::newRow("centre three numbers")
            << centre << "1,2,3" << tilesOfApi << fallbackCode << kOrigin << 1;
        QTest::newRow("centre words") << centre << "east,north" << tilesOfApi << fallbackCode << kOrigin << 1;
        // Qt's number conversion accepts "inf" and "nan", so being able to parse the text is not
        // enough to make it a coordinate.
        QTest::newRow("centre infinite") << centre << "inf,46" << tilesOfApi << fallbackCode << kOrigin << 1;
        QTest::newRow("centre not a number")
            << centre << "nan,46" << tilesOfApi << fallbackCode << kOrigin << 1;
        // This value is finite, so a check for infinity alone would let it through; the range has
        // to reject it.
        QTest::newRow("centre huge") << centre << "1e308,46" << tilesOfApi << fallbackCode << kOrigin << 1;
        QTest::newRow("centre lon off the globe")
            << centre << "180.5,46" << tilesOfApi << fallbackCode << kOrigin << 1;
        QTest::newRow("centre lat off the globe")
            << centre << "7,-90.01" << tilesOfApi << fallbackCode << kOrigin << 1;
        QTest::newRow("centre empty") << centre << "" << tilesOfApi << fallbackCode << kOrigin << 1;
    }
    void mapKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, tileBase);
        QFETCH(QString, building);
        QFETCH(NavLonLat, centre);
        QFETCH(int, warnings);
        QHash<QString, QString> keys;
        // The row without any key also ends here, as its value is null and its empty key name
        // never gets into the hash.
        if (!value.isNull())
            keys.insert(key, value);
        // Reset immediately before `make`, so that the count holds the warnings of this one call.
        g_warnings = 0;
        const AppConfig config = AppConfig::make(QStringLiteral("https://api.example"), keys);
        QCOMPARE(config.tileBaseURL.toString(), tileBase);
        QCOMPARE(config.defaultBuildingCode, building);
        // The coordinates are compared one at a time, so a failure tells which of them is off.
        QCOMPARE(config.campusCentre.lon, centre.lon);
        QCOMPARE(config.campusCentre.lat, centre.lat);
        QCOMPARE(g_warnings, warnings);
    }

    // The four numbers are the smallest longitude and latitude followed by the largest ones. A box
    // has no default: whatever is unusable yields none.
    void campusBoundingBox_data()
    {
        QTest::addColumn<QString>("value"); // a null text: the key is absent
        QTest::addColumn<std::optional<CampusBox>>("box");
        QTest::addColumn<int>("warnings");
        QTest::newRow("absent") << QString() << std::optional<CampusBox>() << 0;
        QTest::newRow("valid") << "7.43, 46.94, 7.45, 46.96"
                               << std::optional<CampusBox>(CampusBox { 7.43, 46.94, 7.45, 46.96 }) << 0;
        // The first longitude, 7.45, exceeds the third number, 7.43, so the box would have a
        // negative width.
        QTest::newRow("min above max") << "7.45,46.94,7.43,46.96" << std::optional<CampusBox>() << 1;
        QTest::newRow("two numbers") << "7.43,46.94" << std::optional<CampusBox>() << 1;
        QTest::newRow("empty") << "" << std::optional<CampusBox>() << 1;
    }
    void campusBoundingBox()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<CampusBox>, box);
        QFETCH(int, warnings);
        QHash<QString, QString> keys;
        if (!value.isNull())
            keys.insert(AppConfig::kCampusBoundingBoxKey, value);
        g_warnings = 0;
        // The count spans both building the configuration and asking it for the box, so a warning
        // from either step is included.
        QCOMPARE(AppConfig::make({}, keys).campusBoundingBox(), box);
        QCOMPARE(g_warnings, warnings);
    }

    // The default building's point: two finite numbers on the globe, else none, silently.
    void defaultBuildingPoint_data()
    {
        QTest::addColumn<QString>("value"); // a null text: the key is absent
        QTest::addColumn<std::optional<NavLonLat>>("point");
        // A typed empty optional, because the column's type must match exactly; a bare
        // `std::nullopt` has a type of its own.
        const std::optional<NavLonLat> none;
        QTest::newRow("absent") << QString() << none;
        QTest::newRow("valid") << "8.5476, 47.3763" << std::optional(NavLonLat { 8.5476, 47.3763 });
        QTest::newRow("one number") << "8.5476" << none;
        QTest::newRow("words") << "east,north" << none;
        QTest::newRow("not a number") << "nan,47" << none;
        // The longitude is fine here; 91 degrees of latitude alone makes the point unusable.
        QTest::newRow("lat off the globe") << "8.5,91" << none;
        QTest::newRow("empty") << "" << none;
    }
    void defaultBuildingPoint()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<NavLonLat>, point);
        QHash<QString, QString> keys;
        if (!value.isNull())
            keys.insert(AppConfig::kDefaultBuildingPointKey, value);
        g_warnings = 0;
        QCOMPARE(AppConfig::make({}, keys).defaultBuildingPoint, point);
        // Zero for the unusable rows too, in contrast to the campus centre, where the same
        // mistakes give a warning.
        QCOMPARE(g_warnings, 0);
    }

    void tileBaseFollowsTheConfiguredServer()
    {
        // The server comes from the key, as the first argument is empty. Its trailing slash must
        // not end up as "//tiles".
        const auto config = AppConfig::make({}, { { AppConfig::kApiBaseURLKey, "http://10.0.0.2:8080/" } });
        QCOMPARE(config.tileBaseURL.toString(), QStringLiteral("http://10.0.0.2:8080/tiles"));
    }

    void appendingURLPath_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("joined");
        QTest::newRow("bare host") << QUrl("http://127.0.0.1:8787") << "api/health"
                                   << "http://127.0.0.1:8787/api/health";
        // Slashes on both sides of the joint are reduced to one, however many there were.
        QTest::newRow("slashes on both sides") << QUrl("https://a.example//") << "//api/health"
                                               << "https://a.example/api/health";
        // The path is inserted before the query, which stays at the end of the URL.
        QTest::newRow("base path, query kept") << QUrl("https://a.example/qvn/?x=1") << "/rt"
                                               << "https://a.example/qvn/rt?x=1";
        // An empty path still adds the slash, so the result differs from the base.
        QTest::newRow("empty path") << QUrl("https://a.example/qvn") << ""
                                    << "https://a.example/qvn/";
    }
    void appendingURLPath()
    {
        QFETCH(QUrl, base);
        QFETCH(QString, path);
        QFETCH(QString, joined);
        QCOMPARE(qvn::appendingURLPath(base, path).toString(), joined);
    }

    // Read from config.ini or the environment, as a deployment gives them.
    void roomPhotoKeys_data()
    {
        QTest::addColumn<bool>("inFile"); // else the environment
        QTest::addColumn<QString>("base"); // a null text: the key is absent
        QTest::addColumn<QString>("read"); // empty: no service
        QTest::addColumn<int>("warnings");
        QTest::newRow("absent") << true << QString() << QString() << 0;
        // As with the tile base, the path is kept and its trailing slash dropped.
        QTest::newRow("https with a path, file") << true << "https://rooms.example.ch/api/"
                                                 << "https://rooms.example.ch/api" << 0;
        QTest::newRow("http, environment") << false << "http://127.0.0.1:9000"
                                           << "http://127.0.0.1:9000" << 0;
        QTest::newRow("not http, environment") << false << "ftp://rooms.example.ch" << QString() << 1;
        // A query makes this base unusable, although `appendingURLPath` itself could carry one
        // along.
        QTest::newRow("with a query, file") << true << "https://rooms.example.ch/?x=1" << QString() << 1;
        QTest::newRow("not a URL, file") << true << "rooms" << QString() << 1;
    }
    void roomPhotoKeys()
    {
        QFETCH(bool, inFile);
        QFETCH(QString, base);
        QFETCH(QString, read);
        QFETCH(int, warnings);
        QTemporaryDir dir;
        // The file comes into being only when a key is written to it, so the rows that use the
        // environment, and the absent one, begin with a path at which nothing exists.
        const QString file = dir.filePath("config.ini");
        // Starts out empty instead of copying the process environment, so variables on the
        // developer's machine cannot change the result.
        QProcessEnvironment environment;
        // Adds one key to the source that the row selects. Appending keeps the keys written
        // earlier, and the file is closed when `ini` goes out of scope, so the next
        // `readConfigKeys` finds the complete text.
        const auto configure = [&](const char *key, const QString &value) {
            if (!inFile) {
                environment.insert(key, value);
                return;
            }
            QFile ini(file);
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Append));
            ini.write(QByteArray(key) + '=' + value.toUtf8() + '\n');
        };
        if (!base.isNull())
            configure(AppConfig::kRoomInfoBaseURLKey, base);
        g_warnings = 0;
        const AppConfig config = AppConfig::make({}, AppConfig::readConfigKeys(file, environment));
        // An unset base turns into an empty URL and so into the empty text that the table uses for
        // "no service".
        QCOMPARE(config.roomInfoBaseURL.value_or(QUrl()).toString(), read);
        // Checked before the further calls of `make` below, since a bad base warns again each
        // time.
        QCOMPARE(g_warnings, warnings);
        // `config` was made before any credit was set and does not change afterwards. The later
        // checks of the dish credit and the club name can therefore still read defaults from it.
        QCOMPARE(config.roomPhotoCredit, QString::fromLatin1(AppConfig::kDefaultRoomPhotoCredit));
        // Each of the three texts is written with blanks around it and expected back without them;
        // the blanks inside stay.
        configure(AppConfig::kRoomPhotoCreditKey, " Photo: rooms of QHV ");
        QCOMPARE(AppConfig::make({}, AppConfig::readConfigKeys(file, environment)).roomPhotoCredit,
            QStringLiteral("Photo: rooms of QHV"));
        QCOMPARE(config.dishPhotoCredit, QString::fromLatin1(AppConfig::kDefaultDishPhotoCredit));
        configure(AppConfig::kDishPhotoCreditKey, " Dish photos: QHV kitchens ");
        QCOMPARE(AppConfig::make({}, AppConfig::readConfigKeys(file, environment)).dishPhotoCredit,
            QStringLiteral("Dish photos: QHV kitchens"));
        QCOMPARE(config.sportsClubName, QString());
        configure(AppConfig::kSportsClubNameKey, " Zuvo ");
        QCOMPARE(AppConfig::make({}, AppConfig::readConfigKeys(file, environment)).sportsClubName,
            QStringLiteral("Zuvo"));
    }

    void campusEmailDomain_data()
    {
        QTest::addColumn<QString>("given"); // null: not configured
        QTest::addColumn<QString>("domain");
        QTest::newRow("default") << QString() << "qhv.example";
        // Trimming, lower-casing and removing the leading @ all apply to one value: "
        // @Students.QHV.example " becomes "students.qhv.example".
        QTest::newRow("trimmed, lower case, no @") << " @Students.QHV.example "
                                                   << "students.qhv.example";
        QTest::newRow("leading dot") << ".qhv.example"
                                     << "qhv.example";
        // Once blanks, the @ and the dot are gone, the text is empty, and an empty domain would be
        // useless, so the default stays.
        QTest::newRow("nothing left keeps the default") << " @. "
                                                        << "qhv.example";
        // Only a leading @ is removed; one in the middle makes the value unusable.
        QTest::newRow("an address is no domain") << "a@b.example"
                                                 << "qhv.example";
    }
    void campusEmailDomain()
    {
        QFETCH(QString, given);
        QFETCH(QString, domain);
        QHash<QString, QString> keys;
        if (!given.isNull())
            keys.insert(QLatin1String(AppConfig::kCampusEmailDomainKey), given);
        QCOMPARE(AppConfig::make({}, keys).campusEmailDomain, domain);
    }

    // Covers the way from both sources into one configuration, and which source wins when both
    // hold the same key.
    void keysComeFromTheFileAndTheEnvironment()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("config.ini");
        {
            // Written by hand, as campusgen writes it: the unquoted pair must read as one text.
            QFile ini(file);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // The enclosing block closes the file, so its content is on disk before it is read
            // below.
            ini.write("[General]\nQVNDefaultBuilding=HG\nQVNCampusCentre=7.4386,46.9511\n"
                      "QVNCampusBoundingBox=7.43,46.94,7.45,46.96\nQVNDefaultBuildingPoint=8.5476,47.3763\n");
        }
        QProcessEnvironment environment;
        // The file says HG for the same key. The expected NW shows that the environment takes
        // precedence, while the keys missing from it still come from the file.
        environment.insert(AppConfig::kDefaultBuildingKey, "NW");
        const auto config = AppConfig::make({}, AppConfig::readConfigKeys(file, environment));
        QCOMPARE(config.defaultBuildingCode, QStringLiteral("NW"));
        QCOMPARE(config.campusCentre, (NavLonLat { 7.4386, 46.9511 }));
        QCOMPARE(config.defaultBuildingPoint, (std::optional(NavLonLat { 8.5476, 47.3763 })));
        QCOMPARE(
            config.campusBoundingBox(), (std::optional<CampusBox>(CampusBox { 7.43, 46.94, 7.45, 46.96 })));
    }

    void timetableKeys_data()
    {
        QTest::addColumn<QString>("codes"); // a null text: the key is absent
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<int>("warnings");
        QTest::newRow("absent") << QString() << QStringList {} << 0;
        QTest::newRow("three") << "FO, HG,NW" << QStringList { "FO", "HG", "NW" } << 0;
        // HG is kept; N1, hg and X-Y are dropped with a warning each, which makes three. The empty
        // entry between the commas is skipped without one.
        QTest::newRow("not letters") << "HG,N1,hg,,X-Y" << QStringList { "HG" } << 3;
        // A repeated code is dropped with a warning, so the result holds each code once.
        QTest::newRow("twice") << "HG,HG" << QStringList { "HG" } << 1;
        // The list takes thirteen codes; the fourteenth, N, is dropped with a single warning.
        QTest::newRow("fourteen") << "A,B,C,D,E,F,G,H,I,J,K,L,M,N"
                                  << QStringList { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
                                         "M" }
                                  << 1;
    }
    void timetableKeys()
    {
        QFETCH(QString, codes);
        QFETCH(QStringList, read);
        QFETCH(int, warnings);
        QHash<QString, QString> keys;
        if (!codes.isNull())
            keys.insert(AppConfig::kCampusBuildingCodesKey, codes);
        // Expectations must be registered before `make` logs. Qt Test fails the test if one of
        // them is never met, so each row demands at least its number of warnings.
        for (int i = 0; i < warnings; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QVNCampusBuildingCodes entry dropped"));
        const AppConfig config = AppConfig::make(QString(), keys);
        QCOMPARE(config.campusBuildingCodes, read);
        QCOMPARE(config.studentPortalName, "student portal");
        // The first configuration was made without this key and showed the default name. A second
        // one is needed to see the configured name, again trimmed.
        keys.insert(AppConfig::kStudentPortalNameKey, " Campus Portal ");
        QCOMPARE(AppConfig::make(QString(), keys).studentPortalName, "Campus Portal");
    }

    void contributionKeys_data()
    {
        QTest::addColumn<QString>("origin"); // a null text: the key is absent
        QTest::addColumn<QString>("levels");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected"); // origin lon,lat | levels | default level
        // With no levels there is no default level either, so both fields after the origin are
        // empty.
        QTest::newRow("absent") << QString() << QString() << QString() << "7.4386,46.9511||";
        QTest::newRow("origin") << "8.5417, 47.3769" << QString() << QString() << "8.5417,47.3769||";
        // The fallback is the same origin as in the row above, but this time with a warning.
        QTest::newRow("bad origin") << "east" << QString() << QString() << "7.4386,46.9511||";
        // The empty entry is left out, leaving U1, E and 1. With fewer than seven levels the last
        // one becomes the default, here 1.
        QTest::newRow("last when short") << QString() << "U1, E,,1" << QString() << "7.4386,46.9511|U1 E 1|1";
        // Of eight levels the seventh, g, is the default, not the last. This tells the two rules
        // apart.
        QTest::newRow("seventh") << QString() << "a,b,c,d,e,f,g,h" << QString()
                                 << "7.4386,46.9511|a b c d e f g h|g";
        // A chosen level is trimmed and, being in the list, overrides the rule by position.
        QTest::newRow("chosen") << QString() << "U1,E,1"
                                << " E"
                                << "7.4386,46.9511|U1 E 1|E";
        // X is not among the levels, so the choice is ignored and the last of the three applies
        // again.
        QTest::newRow("chosen unknown") << QString() << "U1,E,1"
                                        << "X"
                                        << "7.4386,46.9511|U1 E 1|1";
    }
    void contributionKeys()
    {
        QFETCH(QString, origin);
        QFETCH(QString, levels);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QHash<QString, QString> keys;
        if (!origin.isNull())
            keys.insert(AppConfig::kCampusOriginKey, origin);
        if (!levels.isNull())
            keys.insert(AppConfig::kFreeScanLevelsKey, levels);
        if (!chosen.isNull())
            keys.insert(AppConfig::kDefaultFreeLevelKey, chosen);
        // Only the unusable origin has its warning required; the pattern matches part of the
        // message.
        if (origin == u"east")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QVNCampusOrigin is not"));
        const AppConfig config = AppConfig::make(QString(), keys);
        // One string holds all the results, so a single expected column is enough. The last two
        // values go into one `arg` call, so a percent sign in a level would not be taken for a
        // place marker.
        QCOMPARE(QStringLiteral("%1,%2|%3|%4")
                     .arg(config.campusOrigin.lon)
                     .arg(config.campusOrigin.lat)
                     .arg(config.freeScanLevels.join(u' '), config.defaultFreeLevel),
            expected);
    }

    void directRouteHosts_data()
    {
        QTest::addColumn<QString>("listed"); // a null text: the key is absent
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("warnings");
        // The host of the API address is allowed without being listed, and letter case does not
        // matter.
        QTest::newRow("base host, nothing listed") << QString() << "API.uni.example" << true << 0;
        QTest::newRow("foreign host, nothing listed") << QString() << "evil.example" << false << 0;
        QTest::newRow("empty host") << QString() << "" << false << 0;
        // Entries are trimmed, and both the entry and the host asked about are compared without
        // regard to case.
        QTest::newRow("listed sibling") << " Direct.uni.example ,x.uni.example"
                                        << "direct.UNI.example" << true << 0;
        // A match has to be exact: listing a host does not open its subdomains.
        QTest::newRow("sibling's subdomain") << "uni.example"
                                             << "a.uni.example" << false << 0;
        // A scheme, a wildcard, a port and a leading dot each disqualify an entry, giving four
        // warnings. The host asked about occurs in two of them and must still be refused.
        QTest::newRow("entries that are no host")
            << "https://evil.example,*.uni.example,evil.example:443,.uni.example"
            << "evil.example" << false << 4;
    }
    void directRouteHosts()
    {
        QFETCH(QString, listed);
        QFETCH(QString, host);
        QFETCH(bool, allowed);
        QFETCH(int, warnings);
        // The API address is part of each row, so the rows that list nothing still have one
        // permitted host, api.uni.example.
        QHash<QString, QString> keys { { AppConfig::kApiBaseURLKey, "https://api.uni.example" } };
        if (!listed.isNull())
            keys.insert(AppConfig::kDirectRouteHostsKey, listed);
        // Registered before the configuration is built, as the entries are sorted out and reported
        // during the statement below.
        for (int i = 0; i < warnings; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QVNDirectRouteHosts entry dropped"));
        QCOMPARE(AppConfig::make(QString(), keys).allowsDirectRouteHost(host), allowed);
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
