// SPDX-License-Identifier: MIT
// Route builder goldens: each data/routes/<case>.input.json holds a small hand-built graph and a
// route request; <case>.expected.json the route record the planner must produce. Set
// QVN_UPDATE_GOLDEN=1 to rewrite the expected files after a deliberate change (and review them).
#include "guidance/routing/navgraph.h"
#include "guidance/routing/routeplanner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <cmath>

using namespace qvn;

namespace {

// With QVN_SOURCE_DIR unset the prefix is empty, so the path starts at the file system root and
// the row count check in goldenRoutes_data fails, printing this path.
QString routesDir()
{
    return qEnvironmentVariable("QVN_SOURCE_DIR") + QStringLiteral("/guidance/routing/tests/data/routes");
}

// Goldens keep six decimals so that they do not depend on the last bits of a sum.
QJsonValue num(double x)
{
    // For example 1.23456789 scales to 1234567.89, rounds to 1234568 and is stored as 1.234568.
    return std::round(x * 1e6) / 1e6;
}

// An empty optional leaves its key out altogether, so a golden tells "not set" apart from a
// present zero, false or empty string. The callable f turns the held value into a QJsonValue.
template <typename T, typename F>
void putOpt(QJsonObject &o, const char *key, const std::optional<T> &v, F &&f)
{
    if (v)
        o.insert(QLatin1String(key), f(*v));
}

// QJsonObject keeps its keys sorted, so the order of the inserts does not affect the golden text.
// Legs, coordinates, steps and warnings are arrays, so a change in their order does show up as a
// difference.
QJsonObject encode(const RouteDTO &r)
{
    QJsonArray legs;
    for (const RouteLegDTO &leg : r.legs) {
        QJsonObject o;
        putOpt(o, "levelId", leg.levelId, [](const QString &s) { return QJsonValue(s); });
        QJsonArray coords;
        for (const auto &c : leg.coords)
            coords.append(QJsonArray { num(c.value(0)), num(c.value(1)) });
        o.insert(QLatin1String("coords"), coords);
        o.insert(QLatin1String("kind"), leg.kind);
        o.insert(QLatin1String("verified"), leg.verified);
        // The list itself may be absent, and so may single ids within it. A missing id is written
        // as null instead of being dropped, so the later ids keep their positions.
        putOpt(o, "edgeIds", leg.edgeIds, [](const QList<std::optional<QString>> &ids) {
            QJsonArray a;
            for (const auto &id : ids)
                a.append(id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null));
            return QJsonValue(a);
        });
        putOpt(o, "unitFrom", leg.unitFrom, [](const QString &s) { return QJsonValue(s); });
        putOpt(o, "unitTo", leg.unitTo, [](const QString &s) { return QJsonValue(s); });
        putOpt(o, "shaft", leg.shaft, [](int s) { return QJsonValue(s); });
        legs.append(o);
    }
    QJsonArray steps;
    for (const RouteStepDTO &step : r.steps) {
        QJsonObject o;
        o.insert(QLatin1String("text"), step.text);
        putOpt(o, "levelId", step.levelId, [](const QString &s) { return QJsonValue(s); });
        putOpt(o, "distanceM", step.distanceM, num);
        putOpt(o, "icon", step.icon, [](const QString &s) { return QJsonValue(s); });
        putOpt(o, "startM", step.startM, num);
        steps.append(o);
    }
    QJsonObject o;
    o.insert(QLatin1String("legs"), legs);
    o.insert(QLatin1String("steps"), steps);
    o.insert(QLatin1String("distanceM"), num(r.distanceM));
    o.insert(QLatin1String("durationS"), num(r.durationS));
    o.insert(QLatin1String("warnings"), QJsonArray::fromStringList(r.warnings));
    putOpt(o, "minConfidence", r.minConfidence, num);
    putOpt(o, "lowConfidenceM", r.lowConfidenceM, num);
    putOpt(o, "accessOk", r.accessOk, [](bool b) { return QJsonValue(b); });
    putOpt(o, "accessTier", r.accessTier, [](int t) { return QJsonValue(t); });
    return o;
}

// Anything but a string gives nullopt, including the undefined value that QJsonArray returns for
// an index past its end. An empty string still counts as a value.
std::optional<std::string> optText(const QJsonValue &v)
{
    return v.isString() ? std::optional(v.toString().toStdString()) : std::nullopt;
}

// Line diff good enough for pretty-printed JSON of similar shape.
QString lineDiff(const QByteArray &expected, const QByteArray &actual)
{
    const QList<QByteArray> e = expected.split('\n'), a = actual.split('\n');
    QString out;
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QByteArray le = i < e.size() ? e[i] : QByteArray("<none>");
        const QByteArray la = i < a.size() ? a[i] : QByteArray("<none>");
        // The two line texts go in through a single arg() call, so a %1 or %2 inside the JSON is
        // not taken for a placeholder.
        if (le != la)
            out += QStringLiteral("line %1\n  - %2\n  + %3\n")
                       .arg(i + 1)
                       .arg(QString::fromUtf8(le), QString::fromUtf8(la));
    }
    return out;
}

} // namespace

// Qt Test runs goldenRoutes_data first and then goldenRoutes once for each row it added, so a new
// case needs only its pair of data files and no code.
class TestNavGraphSegments : public QObject
{
    Q_OBJECT

private slots:
    void goldenRoutes_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList inputs
            = QDir(routesDir()).entryList({ QStringLiteral("*.input.json") }, QDir::Files, QDir::Name);
        // A wrong directory or lost data files fail here instead of passing with few or no cases.
        QVERIFY2(inputs.size() >= 10, qPrintable(routesDir()));
        for (const QString &file : inputs) {
            // "stairs.input.json" becomes "stairs", which goldenRoutes uses to build both the
            // input and the expected path.
            const QString name = file.chopped(int(QStringLiteral(".input.json").size()));
            QTest::newRow(qPrintable(name)) << name;
        }
    }

    void goldenRoutes()
    {
        QFETCH(QString, name);
        QFile in(routesDir() + '/' + name + QStringLiteral(".input.json"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QJsonObject input = QJsonDocument::fromJson(in.readAll()).object();
        // NavGraph::fromJson takes JSON text, so the nested graph object is serialised again
        // before it is handed over.
        const QByteArray graphJson = QJsonDocument(input.value(QLatin1String("graph")).toObject()).toJson();
        std::string error;
        const auto graph = NavGraph::fromJson(graphJson.toStdString(), &error);
        QVERIFY2(graph, error.c_str());

        const QJsonArray from = input.value(QLatin1String("from")).toArray();
        const QJsonArray to = input.value(QLatin1String("to")).toArray();
        const QJsonObject names = input.value(QLatin1String("levelNames")).toObject();
        const QJsonObject orders = input.value(QLatin1String("verticalOrder")).toObject();
        RouteQuery q;
        // Both end points are arrays in the order longitude, latitude, level; "to" may carry a
        // room as a fourth element. A level that is not a string leaves the optional empty.
        q.startLon = from[0].toDouble();
        q.startLat = from[1].toDouble();
        q.startLevel = optText(from[2]);
        q.destinationLon = to[0].toDouble();
        q.destinationLat = to[1].toDouble();
        q.destinationLevel = optText(to[2]);
        q.destinationRoom = to.size() > 3 ? optText(to[3]) : std::nullopt;
        q.destinationName = input.value(QLatin1String("destinationName")).toString().toStdString();
        q.stepFree = input.value(QLatin1String("stepFree")).toBool();
        // When verticalFromText yields no value, the query falls back to Vertical::any.
        q.vertical = verticalFromText(input.value(QLatin1String("vertical")).toString().toStdString())
                         .value_or(NavGraph::Vertical::any);
        for (const QJsonValue &id : input.value(QLatin1String("avoid")).toArray())
            q.avoid.insert(id.toString().toStdString());
        // The navigation model's level names: the venue's name, else the last non-empty part.
        q.levelName = [names](const std::string &level) {
            // The lambda owns a copy of names. With no entry for "site.b1.f2" it returns "f2"; an
            // id without any non-empty part, such as "..", comes back unchanged.
            const QString id = QString::fromStdString(level);
            if (names.contains(id))
                return names.value(id).toString().toStdString();
            const QStringList parts = id.split('.', Qt::SkipEmptyParts);
            return parts.isEmpty() ? level : parts.last().toStdString();
        };
        // Without any orders in the input the callback stays unset. With some, an unlisted level
        // gives nullopt, since toInt() alone would turn it into order 0.
        if (!orders.isEmpty())
            q.verticalOrder = [orders](const std::string &level) -> std::optional<int> {
                const QString id = QString::fromStdString(level);
                return orders.contains(id) ? std::optional(orders.value(id).toInt()) : std::nullopt;
            };

        const auto plan = RoutePlanner::plan(*graph, q);
        QVERIFY(plan);
        const RouteDTO &route = plan->route;

        // Invariants of every route record.
        double edgeSum = 0;
        // Edges are indices into edgeLen. This compares unrounded lengths, so it is stricter than
        // the six decimals of the golden; a route without edges is exempt.
        for (int e : plan->result.edges)
            edgeSum += graph->edgeLen[std::size_t(e)];
        if (!plan->result.edges.empty())
            QVERIFY(std::abs(route.distanceM - edgeSum) < 1e-9);
        // Step starts may repeat but not go back, and must lie within the route. On a 30 m route
        // 0, 12.5, 12.5, 30 passes, while 12.5 followed by 12.4 fails.
        double lastStart = 0;
        for (const RouteLegDTO &leg : route.legs)
            QVERIFY(!leg.coords.isEmpty());
        for (const RouteStepDTO &step : route.steps) {
            // This must come before the range check, which dereferences startM; a failed QVERIFY2
            // returns from the test.
            QVERIFY2(step.startM.has_value(), qPrintable(step.text));
            QVERIFY2(*step.startM >= lastStart - 1e-9 && *step.startM <= route.distanceM + 1e-9,
                qPrintable(step.text));
            lastStart = *step.startM;
        }
        QCOMPARE(route.steps.last().icon, std::optional<QString>(QStringLiteral("arrive")));

        // Tier and cost are stored beside the route, so a change in the search shows even when the
        // resulting route stays the same.
        QJsonObject result;
        result.insert(QLatin1String("tier"), plan->tier);
        result.insert(QLatin1String("cost"), num(plan->result.cost));
        result.insert(QLatin1String("route"), encode(route));
        const QByteArray actual = QJsonDocument(result).toJson(QJsonDocument::Indented);
        const QString expectedPath = routesDir() + '/' + name + QStringLiteral(".expected.json");
        // A failed check above has already returned, so a route that breaks an invariant cannot
        // overwrite its golden.
        if (qEnvironmentVariableIsSet("QVN_UPDATE_GOLDEN")) {
            // The block ends the life of out, which flushes and closes the file before the same
            // path is opened for reading below.
            QFile out(expectedPath);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(actual);
        }
        QFile expectedFile(expectedPath);
        QVERIFY2(expectedFile.open(QIODevice::ReadOnly), qPrintable(expectedPath));
        const QByteArray expected = expectedFile.readAll();
        // The comparison is byte for byte, so whitespace counts as well: expected files need the
        // exact indented layout that toJson writes.
        QVERIFY2(expected == actual,
            qPrintable(QStringLiteral("%1 differs:\n%2").arg(name, lineDiff(expected, actual))));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestNavGraphSegments)
#include "tst_navgraphsegments.moc"
