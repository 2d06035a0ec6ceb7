// SPDX-License-Identifier: MIT
#include "ui/qmlservices.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <memory>

using namespace qvn;

namespace {

struct Things
{
    static constexpr const char *kQmlServicesName = "qvnTestThings";
    int id = 0;
};

struct Others
{
    static constexpr const char *kQmlServicesName = "qvnTestOthers";
};

std::unique_ptr<QObject> makeIn(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject {}\n", QUrl());
    return std::unique_ptr<QObject>(component.create());
}

} // namespace

class TestQmlServices : public QObject
{
    Q_OBJECT

private slots:
    // Each engine hands out what was put on it; objects find theirs through the engine that
    // made them; an object QML did not make finds nothing.
    void eachEngineHoldsItsOwn()
    {
        QQmlEngine first;
        QQmlEngine second;
        Things one { 1 };
        Things two { 2 };
        QmlServices::put(first, &one);
        QmlServices::put(second, &two);
        QCOMPARE(QmlServices::of<Things>(&first), &one);
        QCOMPARE(QmlServices::of<Things>(&second), &two);
        QCOMPARE(QmlServices::of<Others>(&first), nullptr);
        const auto inFirst = makeIn(first);
        const auto inSecond = makeIn(second);
        QVERIFY(inFirst && inSecond);
        QCOMPARE(QmlServices::of<Things>(inFirst.get()), &one);
        QCOMPARE(QmlServices::of<Things>(inSecond.get()), &two);
        QObject plain;
        QCOMPARE(QmlServices::of<Things>(&plain), nullptr);
        QCOMPARE(QmlServices::of<Things>(static_cast<const QQmlEngine *>(nullptr)), nullptr);
    }

    // Withheld on purpose: nothing handed out, and the object can tell it from a wiring fault.
    void withheldIsTellableFromForgotten()
    {
        QQmlEngine withheld;
        QQmlEngine forgotten;
        QmlServices::withhold<Things>(withheld);
        const auto a = makeIn(withheld);
        const auto b = makeIn(forgotten);
        QCOMPARE(QmlServices::of<Things>(a.get()), nullptr);
        QVERIFY(QmlServices::withheld<Things>(a.get()));
        QCOMPARE(QmlServices::of<Things>(b.get()), nullptr);
        QVERIFY(!QmlServices::withheld<Things>(b.get()));
        QVERIFY(!QmlServices::withheld<Others>(a.get()));
    }
};

QTEST_GUILESS_MAIN(TestQmlServices)
#include "tst_qmlservices.moc"
