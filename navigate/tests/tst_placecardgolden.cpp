// SPDX-License-Identifier: MIT
// The place card drawn in each theme against its golden image (real OpenGL under Xvfb): the
// picture tile, two-line title, subtitle, pill, meta and guide button on the card surface.
#include "platform/map/tests/goldenimage.h"
#include "ui/themestore.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <memory>

// Draws one fixed place card in a real window under four theme settings and passes the grabbed
// picture on for comparison. The data rows choose the theme, which goes into the shared theme
// store before the scene is created from text. That store outlives a row, so the last steps return
// it to the plain light theme. The two plugins are named here because a statically linked QML
// module has to be imported explicitly before a scene can use it.
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_NavigatePlugin)

using namespace qvn;

namespace {

// The card leaves the same margin left and right: 16 + 358 + 16 = 390.
const char kScene[] = R"(
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate
Window {
    width: 390
    height: 160
    visible: true
    color: AppPalette.background
    NavPlaceCard {
        objectName: "card"
        x: 16
        y: 16
        width: 358
        title: "Reading room of the main building, third floor"
        subtitle: "Floor 3 · 24 seats"
        meta: "Free until 11:30 · 40 m"
        symbol: "studentdesk"
        pillText: "Free"
        pillKind: StatusPill.Green
    }
}
)";

} // namespace

class TestPlaceCardGolden : public QObject
{
    Q_OBJECT

private slots:
    void cardPerTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("marauder");
        QTest::newRow("placecard-light") << false << false;
        QTest::newRow("placecard-dark") << true << false;
        QTest::newRow("placecard-parchment-light") << false << true;
        QTest::newRow("placecard-parchment-dark") << true << true;
    }
    void cardPerTheme()
    {
        QFETCH(bool, dark);
        QFETCH(bool, marauder);
        ThemeStore *theme = ThemeStore::shared();
        theme->setAppearance(dark ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        theme->setMarauder(marauder);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/placecardgolden.qml")));
        // Declared after the engine and so destroyed before it, as QML objects must not outlive
        // their engine.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        // Grabbing before the window is exposed could give an empty picture.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The row's tag goes along as the picture's name, so tags must stay distinct.
        testing::compareWithGolden(window->grabWindow(), QString::fromLatin1(QTest::currentDataTag()),
            QStringLiteral("navigate/tests/data/golden"));
        theme->setMarauder(false);
        theme->setAppearance(ThemeStore::Appearance::Light);
    }
};

QTEST_MAIN(TestPlaceCardGolden)
#include "tst_placecardgolden.moc"
