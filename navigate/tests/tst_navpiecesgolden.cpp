// SPDX-License-Identifier: MIT
// The floor switcher, the toast and the glass card drawn with OpenGL in the light, dark and
// parchment looks, each compared with its golden image (QVN_UPDATE_GOLDEN=1 rewrites them).
#include "platform/map/tests/goldenimage.h"
#include "ui/themestore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <memory>

// Each test row switches the shared ThemeStore to one look, builds the QML scene from a string,
// shows it in a real window and grabs the frame. Every named piece is then cut out of that one
// image and handed to compareWithGolden with a name made of piece and row tag. The look is set
// before the scene is created, and the window must be exposed before the grab. The imports here
// link the static QML modules that the scene names.
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_NavigatePlugin)

using namespace qvn;

namespace {

// The three pieces on the app's background: five floors (one shown, two on a route), a toast
// that wraps, a card holding two lines.
constexpr auto kScene = R"(
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate
Rectangle {
    width: 390
    height: 340
    color: AppPalette.background
    NavFloorSwitcher {
        objectName: "switcher"
        x: 320; y: 20
        levels: [{ id: "4", name: "4" }, { id: "3", name: "3" }, { id: "2", name: "2" },
                 { id: "1", name: "1" }, { id: "E", name: "EG long" }]
        selected: "2"
        highlighted: ["2", "3"]
    }
    NavToast {
        objectName: "toast"
        x: 12; y: 240
        text: "You are on floor 3 of HG now, the route goes on upstairs"
    }
    GlassCard {
        objectName: "card"
        x: 24; y: 40
        radius: 16
        Column {
            padding: 14
            Text { text: "HG 3.04"; font: AppFonts.body; color: AppPalette.textPrimary }
            Text { text: "Lecture hall · 120 seats"; font: AppFonts.footnote; color: AppPalette.textSecondary }
        }
    }
}
)";

} // namespace

class TestNavPiecesGolden : public QObject
{
    Q_OBJECT

private slots:
    // The row tags are also the last part of the golden image names, so renaming a row changes
    // which image it looks for.
    void piecesMatchGoldenImages_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("parchment");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("parchment") << false << true;
    }
    void piecesMatchGoldenImages()
    {
        QFETCH(bool, dark);
        QFETCH(bool, parchment);
        // Both settings live in a store shared by all rows, so each row sets both and takes
        // nothing over from the one before.
        ThemeStore::shared()->setAppearance(
            dark ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        ThemeStore::shared()->setMarauder(parchment);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/golden.qml")));
        // Setting the parent item below gives no ownership; root still owns the scene. The window
        // is declared later and so is destroyed first, which detaches the item before it is
        // deleted.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(390, 340);
        auto *item = qobject_cast<QQuickItem *>(root.get());
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Another graphics backend would rasterise edges and shadows differently, so the
        // comparison only makes sense under OpenGL.
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        const QImage image = window.grabWindow();
        const QString theme = QString::fromLatin1(QTest::currentDataTag());
        for (const char *piece : { "switcher", "toast", "card" }) {
            auto *shown = item->findChild<QQuickItem *>(QString::fromLatin1(piece));
            QVERIFY(shown);
            // The piece with room for its shadow.
            const QRectF box = shown->mapRectToScene(shown->boundingRect()).adjusted(-14, -14, 14, 20);
            const qreal scale = image.devicePixelRatio();
            // The box is in logical units, the image in device pixels: at scale 2 the switcher's
            // left edge, 320 - 14 = 306, becomes 612. The toast's box starts at 12 - 14 = -2; copy
            // fills the part outside the image.
            const QRect pixels(qRound(box.x() * scale), qRound(box.y() * scale), qRound(box.width() * scale),
                qRound(box.height() * scale));
            testing::compareWithGolden(image.copy(pixels), QString::fromLatin1(piece) + u'-' + theme,
                QStringLiteral("navigate/tests/data/golden"));
        }
        // Parchment is switched off again because the store outlives the test function.
        ThemeStore::shared()->setMarauder(false);
    }
};

QTEST_MAIN(TestNavPiecesGolden)
#include "tst_navpiecesgolden.moc"
