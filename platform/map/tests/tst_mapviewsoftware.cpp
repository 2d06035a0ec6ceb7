// SPDX-License-Identifier: MIT
// On the software scene graph the map would stay blank without a word: the view says so once.
#include "platform/map/mapview.h"

#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace qvn::map;

class TestMapViewSoftware : public QObject
{
    Q_OBJECT
private slots:
    void reportsTheSoftwareRenderer()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QQuickWindow window;
        window.resize(100, 100);
        auto *map = new MapView(window.contentItem());
        map->setSize({ 100, 100 });
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("software renderer draws no map geometry"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        (void)window.grabWindow();
        map->update();
        (void)window.grabWindow(); // once only
    }
};

QTEST_MAIN(TestMapViewSoftware)
#include "tst_mapviewsoftware.moc"
