// SPDX-License-Identifier: MIT
// The vector map's style document: the four looks, layer order and counts, the colours the
// back end relies on, the expressions' shapes, and writing the file (twice, two looks, a
// folder that cannot be written, a stale file that must not be loaded).
#include "map/styledocument.h"
#include "platform/mapstyle/styledocument.h"
#include "platform/vectormap/vectorpaint.h"
#include "ui/themestore.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using Variant = StyleDocument::Variant;

namespace {

// Builds the style document for a look and checks it at three levels: as plain JSON objects, as
// the style engine reads it, and as a file on disk. The helpers look up layers by id and walk
// expressions recursively, collecting problems as text so that one failure can list several. The
// checks fetch their documents afresh from static functions, so they share no document. What they
// do share is process state, the theme store and the TMPDIR variable, and a test that changes
// either puts it back or clears it before its final comparisons.
const QUrl kTiles(QStringLiteral("https://tiles.example/base"));

// Linear search that returns the first layer with the id. An unknown id gives an empty object, and
// reading through it yields undefined values rather than a crash, so a missing layer shows up as a
// failed comparison in the caller.
QJsonObject layer(const QJsonObject &document, const QString &id)
{
    for (const QJsonValue &value : document[QStringLiteral("layers")].toArray()) {
        if (value[QStringLiteral("id")].toString() == id)
            return value.toObject();
    }
    return {};
}

// Keeps the document's order, which is also the drawing order: a later layer is painted over an
// earlier one. A layer without an id still takes its place as an empty string, so positions stay
// true.
QStringList ids(const QJsonObject &document)
{
    QStringList out;
    for (const QJsonValue &value : document[QStringLiteral("layers")].toArray())
        out.append(value[QStringLiteral("id")].toString());
    return out;
}

// Loops over this list are what make a check cover every look; a new look has to be added here to
// be tested by them.
const QList<Variant> kAll { Variant::light, Variant::dark, Variant::parchment, Variant::parchmentNight };

/// The shape of an expression of the subset the style engine evaluates: known operator, the
/// right number and kinds of arguments, stops in increasing order. Appends what is wrong.
void checkExpression(const QJsonValue &value, const QString &where, QStringList &problems)
{
    if (!value.isArray())
        return; // a literal
    // The array is const, so reading past its end gives an undefined value instead of asserting.
    // That lets the branches below go on reading arguments after a wrong count has been reported.
    const QJsonArray e = value.toArray();
    // An empty array has no operator: op becomes an empty string, args becomes -1, and the chain
    // ends in the unknown operator branch.
    const QString op = e.isEmpty() ? QString() : e[0].toString();
    const qsizetype args = e.size() - 1;
    const auto bad = [&](const QString &why) { problems.append(where + QStringLiteral(": ") + why); };
    // Nested expressions report under the same path as the outermost one, so a message names the
    // layer and property but not the depth.
    const auto sub = [&](qsizetype i) { checkExpression(e[i], where, problems); };
    // Compares each stop with the next one, step places further on. In an interpolate with stops
    // 14, 16, 16 at indices 3, 5 and 7, the first pair passes and the second is reported, since
    // equal stops count as not increasing.
    const auto increasing = [&](qsizetype first, qsizetype step) {
        for (qsizetype i = first; i + step < e.size(); i += step) {
            if (!e[i].isDouble() || !e[i + step].isDouble() || e[i].toDouble() >= e[i + step].toDouble())
                bad(op + QStringLiteral(" stops not increasing numbers"));
        }
    };
    if (op == u"get" || op == u"has") {
        if (args != 1 || !e[1].isString())
            bad(op + QStringLiteral(" takes one property name"));
    } else if (op == u"==") {
        // Both operands may be expressions themselves, such as a get compared with a literal, so
        // each goes back through the checker.
        if (args != 2)
            bad(QStringLiteral("== takes two arguments"));
        sub(1);
        sub(2);
    } else if (op == u"geometry-type" || op == u"zoom") {
        if (args != 0)
            bad(op + QStringLiteral(" takes no argument"));
    } else if (op == u"coalesce") {
        if (args < 1)
            bad(QStringLiteral("coalesce needs an argument"));
        for (qsizetype i = 1; i < e.size(); ++i)
            sub(i);
    } else if (op == u"match") {
        // One input, n label and output pairs and one fallback make 2n + 2 arguments, hence an
        // even count: two pairs give 6. The even rule also turns away 3, so the least that passes
        // is 4.
        if (args < 3 || args % 2 != 0)
            bad(QStringLiteral("match takes input, label/output pairs and a fallback"));
        sub(1);
        for (qsizetype i = 2; i + 1 < e.size(); i += 2) {
            // An array is allowed here because one output may serve a list of labels. Such a list
            // is data, not an expression, so it is not sent through the checker as the output
            // beside it is.
            if (!e[i].isArray() && !e[i].isString() && !e[i].isDouble())
                bad(QStringLiteral("match label is not a literal"));
            sub(i + 1);
        }
    } else if (op == u"interpolate") {
        // The curve type is an array too, but not an expression of the subset: linear stands alone
        // and exponential carries its numeric base. It is therefore checked here and not by
        // recursion.
        const QJsonArray type = e[1].toArray();
        const bool typeOk = (type.size() == 1 && type[0].toString() == u"linear")
            || (type.size() == 2 && type[0].toString() == u"exponential" && type[1].isDouble());
        // Type and input plus n stop and output pairs make 2n + 2 arguments, so the count is even
        // and at least 4, which is one pair.
        if (args < 4 || args % 2 != 0 || !typeOk)
            bad(QStringLiteral("interpolate takes a type, an input and stop/output pairs"));
        sub(2);
        increasing(3, 2);
        // Outputs sit at the even indices from 4 on, the stops at the odd ones from 3 on.
        for (qsizetype i = 4; i < e.size(); i += 2)
            sub(i);
    } else if (op == u"step") {
        // Unlike interpolate, the first output comes without a stop: it holds below the first one.
        // Input and output alone make 2 arguments, and each stop and output pair adds 2 more.
        if (args < 2 || args % 2 != 0)
            bad(QStringLiteral("step takes an input, an output and stop/output pairs"));
        sub(1);
        sub(2);
        increasing(3, 2);
        for (qsizetype i = 4; i < e.size(); i += 2)
            sub(i);
    } else {
        bad(QStringLiteral("unknown operator ") + op);
    }
}

} // namespace

class TestStyleDocument : public QObject
{
    Q_OBJECT

private slots:
    void variants()
    {
        // Raw names must match exactly. A capital letter or a trailing space gives no variant at
        // all instead of falling back to a default look.
        QVERIFY(!StyleDocument::variantFromRaw("Parchment"));
        QCOMPARE(StyleDocument::variantFromRaw("parchmentNight"), std::optional(Variant::parchmentNight));
        QVERIFY(!StyleDocument::variantFromRaw("light "));
        // Round trip: the raw name written for a look must lead back to that same look.
        for (Variant v : kAll)
            QCOMPARE(StyleDocument::variantFromRaw(StyleDocument::rawValue(v)), std::optional(v));
        // Both calls pass true as the second flag, so the first flag alone decides between
        // parchment night and dark.
        QCOMPARE(StyleDocument::variantFor(true, true), Variant::parchmentNight);
        QCOMPARE(StyleDocument::variantFor(false, true), Variant::dark);
    }

    void layerOrder()
    {
        // The order carries meaning. Each casing comes before its line so that it shows only as an
        // edge, and the route lies above the roads and their labels but under the building codes
        // and names.
        const QStringList light { "background", "landcover", "park", "water", "waterway", "building",
            "buildings-fill", "path", "road-casing", "road", "road-major-casing", "road-major", "rail",
            "buildings-outline", "units-fill", "units-line", "units-3d", "units-label", "road-label",
            "route-dim", "route-casing", "route-line", "building-codes", "building-names",
            "floorstack-foot-glow", "floorstack-foot-line", "floorstack-current", "floorstack-glow",
            "floorstack-slab", "floorstack-room" };
        QCOMPARE(light.size(), 30);
        QCOMPARE(ids(StyleDocument::document(Variant::light, kTiles)), light);
        QCOMPARE(ids(StyleDocument::document(Variant::dark, kTiles)), light);
        QStringList parchment = light;
        // Index 6 lies between building (5) and buildings-fill (6 in the plain looks), so the ink
        // is drawn over the base map's buildings and under the fill. The parchment looks thus have
        // 31 layers.
        parchment.insert(6, "building-ink");
        QCOMPARE(ids(StyleDocument::document(Variant::parchment, kTiles)), parchment);
        QCOMPARE(ids(StyleDocument::document(Variant::parchmentNight, kTiles)).indexOf("building-ink"), 6);
    }

    void topLevel()
    {
        // The address ends in a slash here, unlike kTiles. The expected addresses below hold a
        // single slash after base, so the trailing one must not be doubled.
        const QJsonObject d = StyleDocument::document(Variant::dark, QUrl("https://tiles.example/base/"));
        // QJsonObject returns its keys sorted, so the expected lists here and for the sources are
        // alphabetical, whatever order the builder inserts them in.
        QCOMPARE(d.keys(), (QStringList { "glyphs", "layers", "name", "sources", "version" }));
        QCOMPARE(d[QStringLiteral("version")].toInt(), 8);
        QCOMPARE(d[QStringLiteral("name")].toString(), QStringLiteral("Quorvane dark"));
        // The braces must stay literal. The renderer puts the font names and glyph range in their
        // place, and percent-encoded braces would no longer be recognised as placeholders.
        QCOMPARE(d[QStringLiteral("glyphs")].toString(),
            QStringLiteral("https://tiles.example/base/fonts/{fontstack}/{range}.pbf"));
        const QJsonObject sources = d[QStringLiteral("sources")].toObject();
        QCOMPARE(sources.keys(),
            (QStringList {
                "buildings", "floorstack", "floorstack-foot", "omt", "route", "route-dim", "units" }));
        QCOMPARE(sources[QStringLiteral("omt")][QStringLiteral("url")].toString(),
            QStringLiteral("https://tiles.example/base/planet"));
        QVERIFY(sources[QStringLiteral("omt")][QStringLiteral("attribution")].toString().contains(
            "OpenStreetMap"));
        // The units source starts as an empty feature collection, so the style can load before
        // there are rooms to show.
        QCOMPARE(sources[QStringLiteral("units")][QStringLiteral("data")][QStringLiteral("features")]
                     .toArray()
                     .size(),
            0);
    }

    void colours_data()
    {
        // One table serves paint and layout properties alike, because the group column says which
        // object to look in. Values are compared as text, so the case of the hex digits counts.
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::newRow("light land") << Variant::light << "background"
                                    << "paint"
                                    << "background-color"
                                    << "#F8F7F7";
        QTest::newRow("dark land") << Variant::dark << "background"
                                   << "paint"
                                   << "background-color"
                                   << "#0F1011";
        QTest::newRow("dark route") << Variant::dark << "route-line"
                                    << "paint"
                                    << "line-color"
                                    << "#70A0B5";
        QTest::newRow("light route") << Variant::light << "route-line"
                                     << "paint"
                                     << "line-color"
                                     << "#337691";
        QTest::newRow("parchment night route") << Variant::parchmentNight << "route-line"
                                               << "paint"
                                               << "line-color"
                                               << "#D9A867";
        QTest::newRow("parchment names ink") << Variant::parchment << "building-names"
                                             << "paint"
                                             << "text-color"
                                             << "#4A2A12";
        QTest::newRow("light names accentDeep") << Variant::light << "building-names"
                                                << "paint"
                                                << "text-color"
                                                << "#266178";
        QTest::newRow("parchment rail ink") << Variant::parchment << "rail"
                                            << "paint"
                                            << "line-color"
                                            << "#4A2A12";
        QTest::newRow("dark rail grey") << Variant::dark << "rail"
                                        << "paint"
                                        << "line-color"
                                        << "#B8BCC2";
        QTest::newRow("parchment night outline ink") << Variant::parchmentNight << "building"
                                                     << "paint"
                                                     << "fill-outline-color"
                                                     << "#D9A867";
        // These two hold whatever the look: the route casing is white, and the 3D units start
        // hidden.
        for (Variant v : kAll) {
            QTest::addRow("route casing %s", qPrintable(StyleDocument::rawValue(v))) << v << "route-casing"
                                                                                     << "paint"
                                                                                     << "line-color"
                                                                                     << "#FFFFFF";
            QTest::addRow("units-3d hidden %s", qPrintable(StyleDocument::rawValue(v))) << v << "units-3d"
                                                                                        << "layout"
                                                                                        << "visibility"
                                                                                        << "none";
        }
    }
    void colours()
    {
        QFETCH(Variant, variant);
        QFETCH(QString, layer);
        QFETCH(QString, group);
        QFETCH(QString, property);
        QFETCH(QString, value);
        // The leading colons are needed: QFETCH declares a local string named layer, which hides
        // the helper function of that name.
        const QJsonObject found = ::layer(StyleDocument::document(variant, kTiles), layer);
        QCOMPARE(found[group][property].toString(), value);
    }

    /// Footpaths show at the browse zoom in every look: drawn at least a point and a half wide in
    /// a colour that stands off both the land and the lawns they cross.
    void footpathsShowAtTheBrowseZoom_data()
    {
        QTest::addColumn<Variant>("variant");
        for (Variant v : kAll)
            QTest::addRow("%s", qPrintable(StyleDocument::rawValue(v))) << v;
    }
    void footpathsShowAtTheBrowseZoom()
    {
        QFETCH(Variant, variant);
        using vectormap::VectorPaint;
        constexpr double kBrowseZoom = 16.8;
        // Goes through the engine's own reader, so the width, colours and opacities below are
        // values evaluated at the browse zoom and not raw JSON.
        const mapstyle::StyleDocument style
            = mapstyle::StyleDocument::fromJson(StyleDocument::document(variant, kTiles));
        const mapstyle::StyleLayer *path = style.layer(u"path");
        const mapstyle::StyleLayer *land = style.layer(u"background");
        const mapstyle::StyleLayer *park = style.layer(u"park");
        // The pointers are dereferenced from here on, so a missing layer must end the test first.
        QVERIFY(path && land && park);
        QVERIFY(path->minzoom <= kBrowseZoom);
        QVERIFY(VectorPaint::number(*path, u"line-width", nullptr, kBrowseZoom, 0) >= 1.5);
        // Blends a translucent colour over an opaque one, channel by channel, and gives an opaque
        // result. A channel of 0.2 at alpha 0.5 over 1.0 becomes 0.2 * 0.5 + 1.0 * 0.5 = 0.6.
        const auto over = [](map::MapColor top, double alpha, map::MapColor under) {
            return map::MapColor { float(top.red * alpha + under.red * (1 - alpha)),
                float(top.green * alpha + under.green * (1 - alpha)),
                float(top.blue * alpha + under.blue * (1 - alpha)), 1.0f };
        };
        // Relative luminance as WCAG defines it: each sRGB channel, in the range 0 to 1, is made
        // linear first, then weighted. The weights add up to 1, so white gives 1 and black 0.
        const auto luminance = [](map::MapColor c) {
            const auto lin
                = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * lin(c.red) + 0.7152 * lin(c.green) + 0.0722 * lin(c.blue);
        };
        // Contrast ratio, the same whichever colour comes first. Equal colours give 1, black on
        // white gives 1.05 / 0.05 = 21.
        const auto contrast = [&](map::MapColor a, map::MapColor b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        const map::MapColor ground = VectorPaint::color(*land, u"background-color", nullptr, kBrowseZoom, {});
        // The lawn is a fill with its own opacity, so what the eye sees is that fill blended with
        // the land beneath it.
        const map::MapColor lawn = over(VectorPaint::color(*park, u"fill-color", nullptr, kBrowseZoom, {}),
            VectorPaint::number(*park, u"fill-opacity", nullptr, kBrowseZoom, 1), ground);
        const map::MapColor line = VectorPaint::color(*path, u"line-color", nullptr, kBrowseZoom, {});
        const double opacity = VectorPaint::number(*path, u"line-opacity", nullptr, kBrowseZoom, 1);
        // The path has an opacity as well, so it is blended with each ground in turn before being
        // compared with it. On a ground of luminance 0.9 the blended line must come down to about
        // 0.478, as 0.95 / 1.8 - 0.05.
        for (const map::MapColor under : { ground, lawn }) {
            const double c = contrast(over(line, opacity, under), under);
            QVERIFY2(c >= 1.8, qPrintable(QString::number(c)));
        }
    }

    void parchmentDifferences()
    {
        const QJsonObject light = StyleDocument::document(Variant::light, kTiles);
        const QJsonObject parchment = StyleDocument::document(Variant::parchment, kTiles);
        // Parchment brings in the building names 0.4 of a zoom level earlier than the light look.
        QCOMPARE(layer(light, "building-names")[QStringLiteral("minzoom")].toDouble(), 14.4);
        QCOMPARE(layer(parchment, "building-names")[QStringLiteral("minzoom")].toDouble(), 14.0);
        // Only the operator at index 0 is compared: light switches its text by steps, while
        // parchment takes the first value that is not null.
        QCOMPARE(layer(light, "building-names")[QStringLiteral("layout")][QStringLiteral("text-field")][0]
                     .toString(),
            QStringLiteral("step"));
        QCOMPARE(layer(parchment, "building-names")[QStringLiteral("layout")][QStringLiteral("text-field")][0]
                     .toString(),
            QStringLiteral("coalesce"));
        QCOMPARE(layer(parchment, "road-casing")[QStringLiteral("paint")][QStringLiteral("line-opacity")]
                     .toDouble(),
            0.6);
        // The selected room's width ("w") where a unit has one, else the look's.
        QCOMPARE(layer(light, "units-line")[QStringLiteral("paint")][QStringLiteral("line-width")],
            QJsonValue(QJsonArray { "coalesce", QJsonArray { "get", "w" }, 0.6 }));
        QCOMPARE(layer(parchment, "units-line")[QStringLiteral("paint")][QStringLiteral("line-width")],
            QJsonValue(QJsonArray { "coalesce", QJsonArray { "get", "w" }, 1.1 }));
        // The expected value comes from the same zoomFade helper, so what this pins down is the
        // strength passed to it: 0.08 for light, 0.12 for parchment.
        QCOMPARE(layer(light, "buildings-fill")[QStringLiteral("paint")][QStringLiteral("fill-opacity")],
            QJsonValue(StyleDocument::zoomFade(0.08)));
        QCOMPARE(layer(parchment, "buildings-fill")[QStringLiteral("paint")][QStringLiteral("fill-opacity")],
            QJsonValue(StyleDocument::zoomFade(0.12)));
        QCOMPARE(layer(parchment, "units-label")[QStringLiteral("layout")][QStringLiteral("text-font")][0]
                     .toString(),
            QStringLiteral("Noto Sans Italic"));
    }

    void everyExpressionHasAKnownShape()
    {
        // The style engine's own compile check is the stronger test; this one holds the document
        // to the operator subset and argument shapes that engine evaluates.
        for (Variant v : kAll) {
            // Gathered over a whole look before the verdict, so one failure lists all problems
            // found in that look.
            QStringList problems;
            for (const QJsonValue &value :
                StyleDocument::document(v, kTiles)[QStringLiteral("layers")].toArray()) {
                const QJsonObject l = value.toObject();
                const QString id = l[QStringLiteral("id")].toString();
                // A filter sits beside layout and paint in the layer, not inside them, and not
                // every layer needs one.
                if (l.contains("filter"))
                    checkExpression(l[QStringLiteral("filter")], id + QStringLiteral(".filter"), problems);
                for (const char *group : { "layout", "paint" }) {
                    const QJsonObject properties = l[group].toObject();
                    for (auto it = properties.begin(); it != properties.end(); ++it) {
                        // The checker would take the first entry for an operator: a font name
                        // would be reported as unknown, and a dash pattern, starting with a
                        // number, would give an empty operator.
                        if (it.key() == u"text-font" || it.key() == u"line-dasharray")
                            continue; // literal arrays, not expressions
                        checkExpression(it.value(), id + u'.' + it.key(), problems);
                    }
                }
            }
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        }
    }

    void everyLayerCompilesInTheStyleEngine()
    {
        // What both map views draw with: every layer of every look must read without an error.
        for (Variant v : kAll) {
            // Reads the serialised bytes, the same form that ends up in the style file, and not
            // the object in memory.
            const QByteArray bytes = StyleDocument::json(v, kTiles);
            const mapstyle::StyleDocument read = mapstyle::StyleDocument::read(bytes);
            QStringList errors;
            for (const mapstyle::StyleError &error : read.errors)
                errors << error.toString();
            QVERIFY2(errors.isEmpty(), qPrintable(StyleDocument::rawValue(v) + u'\n' + errors.join(u'\n')));
            // Errors are checked first so that a failure explains itself. The count then catches a
            // layer that was dropped without an error.
            QCOMPARE(qsizetype(read.layers.size()),
                StyleDocument::document(v, kTiles)[u"layers"].toArray().size());
        }
    }

    void jsonIsCompactAndTheSameDocument()
    {
        const QByteArray bytes = StyleDocument::json(Variant::parchment, kTiles);
        // Indented JSON would put line breaks between members, and a line break inside a string is
        // written escaped, so one raw newline is enough to show the output is not compact.
        QVERIFY(!bytes.contains('\n'));
        QCOMPARE(
            QJsonDocument::fromJson(bytes).object(), StyleDocument::document(Variant::parchment, kTiles));
    }

    void documentIgnoresTheThemeOfTheProcess()
    {
        const QByteArray before = StyleDocument::json(Variant::light, kTiles);
        ThemeStore::shared()->setMarauder(true);
        const QByteArray during = StyleDocument::json(Variant::light, kTiles);
        // The store is shared by the whole process. It is set back before the comparison because
        // QCOMPARE returns from the test on failure and would otherwise leave the theme switched
        // on for later tests.
        ThemeStore::shared()->setMarauder(false);
        QCOMPARE(during, before);
    }

    void urlWritesOneFilePerLook()
    {
        QTemporaryDir cache;
        const QUrl first = StyleDocument::url(Variant::light, kTiles, cache.path());
        const QUrl again = StyleDocument::url(Variant::light, kTiles, cache.path());
        QCOMPARE(again, first);
        QCOMPARE(first.fileName(), QStringLiteral("qvn-style-light-v4.json"));
        const QUrl dark = StyleDocument::url(Variant::dark, kTiles, cache.path());
        // Three calls leave exactly two files, so the repeated light call reused its name. QDir
        // sorts by name, which puts dark before light.
        QCOMPARE(QDir(cache.path()).entryList(QDir::Files),
            (QStringList { "qvn-style-dark-v4.json", "qvn-style-light-v4.json" }));
        QFile file(dark.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), StyleDocument::json(Variant::dark, kTiles));
    }

    void unwritableFolderFallsBackToTheTemporaryFolder()
    {
        QTemporaryDir root;
        // A plain file where a parent folder should be makes creating the cache folder fail even
        // for a root user, whom permission bits would not stop.
        QFile blocker(root.filePath("plain-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString temp = root.filePath("tmp");
        QVERIFY(QDir().mkpath(temp));
        // QDir::tempPath() reads TMPDIR on Unix, which steers the fallback into this test's own
        // folder.
        qputenv("TMPDIR", temp.toLocal8Bit());
        // Has to be registered before the call. It also makes the warning compulsory: the test
        // fails if no such message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("style document not written to .*plain-file"));
        const QUrl url = StyleDocument::url(Variant::parchment, kTiles, root.filePath("plain-file/cache"));
        // Cleared before the first check, since a failing check returns at once and would leave
        // the variable set for the tests that follow.
        qunsetenv("TMPDIR");
        QCOMPARE(url, QUrl::fromLocalFile(QDir(temp).filePath("qvn-style-parchment-v4.json")));
        QFile file(url.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), StyleDocument::json(Variant::parchment, kTiles));
    }

    void nothingWritableLeavesNoStaleDocument()
    {
        // The cache holds an older file of that name that cannot be replaced (it leads into a file
        // system that takes no new files) and the temporary folder cannot be written either.
        if (!QFile::exists("/proc/version"))
            QSKIP("needs /proc");
        QTemporaryDir root;
        const QString stale = root.filePath("qvn-style-dark-v4.json");
        // The name in the cache folder is a link whose content can be read, so only an explicit
        // removal keeps it from being loaded as a style.
        QVERIFY(QFile::link("/proc/version", stale));
        QFile blocker(root.filePath("plain-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("TMPDIR", root.filePath("plain-file").toLocal8Bit()); // a file, not a folder
        // Two warnings are expected, one for each folder tried. The general pattern takes the one
        // for the cache, the second must name the temporary path.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("style document not written to"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("style document not written to .*plain-file"));
        const QUrl url = StyleDocument::url(Variant::dark, kTiles, root.path());
        qunsetenv("TMPDIR");
        // The address still points into the cache folder although no file is there, so loading it
        // fails instead of showing old content.
        QCOMPARE(url, QUrl::fromLocalFile(stale));
        QVERIFY(!QFileInfo(stale).exists());
        // exists() follows links and would also be false for a link with a missing target; this
        // shows that the link itself is gone.
        QVERIFY(!QFileInfo(stale).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestStyleDocument)
#include "tst_styledocument.moc"
