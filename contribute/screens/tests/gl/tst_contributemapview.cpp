// SPDX-License-Identifier: MIT
// The walk map drawn in a real OpenGL window (Xvfb, Mesa): the app's style with the walk's
// layers, the next stop as an accent disc over the rooms, walked stops in grey, the walker and
// the ring kept on their places, and a change of look drawing it all again.
#include "contribute/screens/contributemapview.h"
#include "map/walkmeview.h"
#include "map/walkpulseview.h"
#include "platform/vectormap/vectormapitem.h"
#include "ui/systemprefs.h"
#include "ui/themecolor.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace qvn;
using State = WalkMapContent::MarkState;

namespace {

constexpr double kLon = 8.5417;
constexpr double kLat = 47.3769;

WalkMapContent::LonLat at(double northMetres, double eastMetres)
{
    return { kLon + eastMetres / (std::cos(kLat * M_PI / 180) * 111320), kLat + northMetres / 110574 };
}

WalkMapContent walk()
{
    WalkMapContent c;
    c.walked = { at(-20, 0), at(0, 0) };
    c.todo = { at(0, 0), at(15, 0) };
    c.marks = { { 1, State::done, at(-20, 0), QString() },
        { 2, State::next, at(15, 0), QStringLiteral("E 12") } };
    c.next = at(15, 0);
    c.me = at(0, 0);
    c.overview = { at(-20, 0), at(15, 0) };
    return c;
}

bool near(QColor a, QColor b, int tolerance = 14)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestContributeMapView : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickWindow> m_window;
    ContributeMapView *m_view = nullptr;
    SystemPrefs m_prefs { nullptr };

    /// The colour `dx` points right of a place (a disc's number sits on its centre).
    QColor pixelAt(const WalkMapContent::LonLat &p, double dx = 0)
    {
        const QImage image = m_window->grabWindow();
        const auto point = m_view->mapItem()->pointForCoordinate({ p.lat, p.lon });
        if (!point)
            return {};
        const qreal dpr = image.devicePixelRatio();
        return image.pixelColor(int((point->x() + dx) * dpr), int(point->y() * dpr));
    }
    /// Until the style asked for last has loaded (its load comes from the event loop).
    bool waitForStyle()
    {
        QCoreApplication::processEvents(); // the queued update asks for the new look
        for (int i = 0; i < 50 && !m_view->styleLoaded(); ++i)
            QCoreApplication::processEvents();
        return m_view->styleLoaded();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_prefs.setReduceMotion(true);
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(390, 600);
        m_view = new ContributeMapView(m_window->contentItem());
        m_view->setSize({ 390, 600 });
        m_view->setServices({ &m_prefs, {} });
        m_view->setContent(QVariant::fromValue(walk()));
        m_view->start();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(waitForStyle());
        // The whole walk in view, the map upright.
        m_view->mapItem()->setCenterCoordinate({ kLat, kLon }, 19, 0, false);
        QCoreApplication::processEvents();
    }
    void cleanup() { m_window.reset(); }

    void drawsTheWalkInEveryLook_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("parchment");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("parchment") << false << true;
    }
    void drawsTheWalkInEveryLook()
    {
        QFETCH(bool, dark);
        QFETCH(bool, parchment);
        QCOMPARE(m_view->shownUnitsRevision(), 0);
        if (dark || parchment) {
            QSignalSpy shown(m_view, &ContributeMapView::shownUnitsRevisionChanged);
            m_view->setDark(dark);
            m_view->setParchment(parchment);
            QVERIFY(waitForStyle());
            QCOMPARE(m_view->coordinator()->variant(), StyleDocument::variantFor(parchment, dark));
            // No rooms while the new look loads, then the bound ones again.
            QCOMPARE(shown.count(), 2);
        }
        m_view->setUnitsRevision(2);
        QCoreApplication::processEvents();
        QCOMPARE(m_view->shownUnitsRevision(), 2);
        const QColor accent = ThemeColor::resolve(ThemeColor::Token::accent, dark, parchment);
        const QColor walkedGrey = dark ? QColor(107, 111, 116) : QColor(169, 174, 179);
        QVERIFY2(near(pixelAt(at(15, 0), -8), accent), qPrintable(pixelAt(at(15, 0), -8).name()));
        QVERIFY2(near(pixelAt(at(15, 0), -14.5), Qt::white), qPrintable(pixelAt(at(15, 0), -14.5).name()));
        QVERIFY2(near(pixelAt(at(-20, 0)), walkedGrey), qPrintable(pixelAt(at(-20, 0)).name()));
        QVERIFY(m_view->coordinator()->meView() && m_view->coordinator()->meView()->isVisible());
        QVERIFY(m_view->coordinator()->pulseOnMap());
    }

    /// The walker standing on the next stop covers the disc: the stop's number shows just
    /// above it, in accent, and nothing of it is drawn there while the walker stands elsewhere.
    void aNumberUnderTheWalkerShowsAboveTheStop_data()
    {
        QTest::addColumn<double>("walker"); // metres north; the next stop is at 15
        QTest::addColumn<bool>("above");
        QTest::newRow("on the stop") << 15.0 << true;
        QTest::newRow("short of it") << 0.0 << false;
    }
    void aNumberUnderTheWalkerShowsAboveTheStop()
    {
        QFETCH(double, walker);
        QFETCH(bool, above);
        WalkMapContent c = walk();
        c.marks[1].label.clear();
        c.me = at(walker, 0);
        m_view->setContent(QVariant::fromValue(c));
        QCoreApplication::processEvents();
        const QImage image = m_window->grabWindow();
        const auto stop = m_view->mapItem()->pointForCoordinate({ at(15, 0).lat, at(15, 0).lon });
        QVERIFY(stop);
        const QColor accent = ThemeColor::resolve(ThemeColor::Token::accent, false, false);
        const qreal dpr = image.devicePixelRatio();
        int accentPixels = 0;
        for (double y = stop->y() - 38; y <= stop->y() - 18; y += 1 / dpr) {
            for (double x = stop->x() - 8; x <= stop->x() + 8; x += 1 / dpr)
                accentPixels += near(image.pixelColor(int(x * dpr), int(y * dpr)), accent, 40) ? 1 : 0;
        }
        QVERIFY2((accentPixels >= 6) == above, qPrintable(QString::number(accentPixels)));
    }
};

QTEST_MAIN(TestContributeMapView)
#include "tst_contributemapview.moc"
