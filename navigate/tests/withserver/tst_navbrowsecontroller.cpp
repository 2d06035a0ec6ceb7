// SPDX-License-Identifier: MIT
// The browse lists' controller on the real screen and model against the dev server on
// loopback: what the canteen cards say, where a tapped canteen puts the camera, and where
// "Go to …" takes the map.
#include "map/mapscene.h"
#include "navigate/navbrowsecontroller.h"
#include "navigate/navigatescreen.h"
#include "navigate/tests/withserver/navtestenv.h"
#include "platform/speech/unavailablespeechrecognition.h"

#include <QSignalSpy>

using namespace qvn;
using namespace qvn::testing;

namespace {

// Tests the browse list controller on top of a real screen and its model. Before each test a new
// environment and screen are built and the screen is handed to the controller; the tests then put
// canteens straight into the screen's model and read back cards, camera and selection. The
// environment also owns a model of its own, which these tests leave alone.
CanteenDTO canteen(
    const char *id, std::optional<double> lon, std::optional<double> lat, std::optional<bool> open)
{
    CanteenDTO c;
    c.id = QLatin1String(id);
    // Built from the id, so the id has to be assigned first.
    c.name = QStringLiteral("Canteen ") + c.id;
    c.lon = lon;
    c.lat = lat;
    c.openNow = open;
    return c;
}

} // namespace

class TestNavBrowseController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and cleanup after it, so no canteens, camera or
    // selection carry over.
    void init()
    {
        m_env = std::make_unique<NavEnv>();
        NavigateScreen::Services s;
        s.app = m_env->app.get();
        s.location = m_env->location.get();
        s.feedback = &m_env->feedback;
        s.clock = &m_env->clock;
        s.friends = &m_env->friends;
        s.speech = &m_speech;
        // Only the venue factory is taken from the environment's services. It captures the
        // environment's address, so the environment must outlive the screen.
        s.venue = m_env->services(NavEnv::Venue::campus).venue;
        s.defaultBuildingCode = QStringLiteral("HG");
        s.defaultBuildingPoint = NavLonLat { 8.5476, 47.3763 };
        m_screen = std::make_unique<NavigateScreen>(s, nullptr);
        QVERIFY(m_screen->ready());
        m_list.setScreen(m_screen.get());
    }
    void cleanup()
    {
        // The order matters: the controller lets go of the screen before it is destroyed, and the
        // screen goes before the environment whose clock, feedback and location it was given as
        // raw pointers.
        m_list.setScreen(nullptr);
        m_screen.reset();
        m_env.reset();
    }

    void canteenCards()
    {
        NavigateModel &m = *m_screen->model();
        CanteenDTO photo = canteen("a", 8.5476, 47.3765, false);
        photo.photo = PlacePhotoDTO { QStringLiteral("/media/a.jpg"), {}, {} };
        // Pictures are keyed by canteen id. One address is relative and one absolute, to show that
        // the server's address is put only before the relative one.
        m.setCanteenImages({ { QStringLiteral("a"), QStringLiteral("/media/dish.jpg") },
            { QStringLiteral("b"), QStringLiteral("https://img.example/b.png") } });
        m.setCanteens(
            { photo, canteen("b", std::nullopt, 47.3, false), canteen("c", 8.5, 47.3, std::nullopt) });
        QCOMPARE(m_list.canteenState(), QStringLiteral("list"));
        QVERIFY(!m_list.allClosed()); // "c" does not say
        const QVariantList cards = m_list.canteenCards();
        QCOMPARE(cards.size(), 3);
        const QVariantMap a = cards[0].toMap(), b = cards[1].toMap(), c = cards[2].toMap();
        // The canteen's own photo wins over its dish, both through the server's address.
        QCOMPARE(a.value("imageURL").toString(),
            m_env->server.baseURL().toString() + QStringLiteral("/media/a.jpg"));
        QCOMPARE(b.value("imageURL").toString(), QStringLiteral("https://img.example/b.png"));
        QCOMPARE(c.value("imageURL").toString(), QString());
        QCOMPARE(a.value("pillText").toString(), QStringLiteral("Closed"));
        // An unknown opening state gives an empty pill, not a guess of open or closed.
        QCOMPARE(c.value("pillText").toString(), QString());
        QCOMPARE(b.value("meta").toString(), QString()); // no longitude: no distance
        QVERIFY(!a.value("meta").toString().isEmpty());

        QSignalSpy changed(&m_list, &NavBrowseController::changed);
        m.setCanteens({ photo });
        QVERIFY(m_list.allClosed());
        // The error outranks the list: the model still holds a canteen, yet the state is error and
        // there are no cards.
        m.setFoodError(QStringLiteral("No canteens today"));
        QCOMPARE(m_list.canteenState(), QStringLiteral("error"));
        QCOMPARE(m_list.foodError(), QStringLiteral("No canteens today"));
        QVERIFY(m_list.canteenCards().isEmpty());
        // Loading in turn outranks the error, which has not been cleared.
        m.setFoodLoading(true);
        QCOMPARE(m_list.canteenState(), QStringLiteral("loading"));
        // The count is taken after the first change, so the test fixes only that setting the same
        // value again emits nothing, not how many signals a real change sends.
        const int seen = int(changed.count());
        m.setFoodLoading(true);
        QCOMPARE(changed.count(), seen);
    }

    // A tap centres the camera on a canteen with coordinates (zoom 18.5), then selects it; one
    // without coordinates is selected where the camera is.
    void tappedCanteenIsCentredAndSelected()
    {
        NavigateModel &m = *m_screen->model();
        m.setCanteens(
            { canteen("a", 8.5476, 47.3765, true), canteen("b", std::nullopt, std::nullopt, true) });
        // Clearing the camera first means that a camera found afterwards was set by the tap.
        m.scene().setCamera(std::nullopt);
        m_list.openCanteen(QStringLiteral("a"));
        QVERIFY(m.scene().camera());
        QCOMPARE(m.scene().camera()->center, (NavLonLat { 8.5476, 47.3765 }));
        QCOMPARE(m.scene().camera()->zoom, 18.5);
        QVERIFY(m.scene().camera()->animated);
        QCOMPARE(m.selectionId(), QStringLiteral("canteen-a"));

        m.scene().setCamera(std::nullopt);
        m_list.openCanteen(QStringLiteral("b"));
        // Still empty after the clearing above, so selecting a canteen without coordinates moved
        // nothing.
        QVERIFY(!m.scene().camera());
        QCOMPARE(m.selectionId(), QStringLiteral("canteen-b"));
        // An id that is not in the list leaves the earlier selection in place.
        m_list.openCanteen(QStringLiteral("gone"));
        QCOMPARE(m.selectionId(), QStringLiteral("canteen-b"));
    }

    // "Go to HG" shows the configured default building.
    void goToTheDefaultBuilding()
    {
        NavigateModel &m = *m_screen->model();
        QCOMPARE(m_list.goToTitle(), QStringLiteral("Go to HG"));
        // Starts from no selection, because the wait below ends as soon as any selection exists.
        m.setSelection(std::nullopt);
        m_list.goToDefaultBuilding();
        // The selection may arrive only after loads over loopback, hence the wait on the event
        // loop.
        QVERIFY(QTest::qWaitFor([&] { return !m.selectionId().isEmpty(); }, 20000));
        QVERIFY2(m.selectionId().contains(QStringLiteral("HG")), qPrintable(m.selectionId()));
    }

private:
    // Declared first and so destroyed last: the screen keeps a pointer to it.
    UnavailableSpeechRecognition m_speech;
    std::unique_ptr<NavEnv> m_env;
    std::unique_ptr<NavigateScreen> m_screen;
    NavBrowseController m_list;
};

QTEST_MAIN(TestNavBrowseController)
#include "tst_navbrowsecontroller.moc"
