// SPDX-License-Identifier: MIT
// The food preferences against the dev server on a manual clock: one save after the last of
// quick changes, the diet rule, sorted allergens, the cap's texts, nothing sent before the
// profile exists, one request at a time, failures and an answer that is not a profile.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "profile/foodprefsmodel.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/testsupport/signedinapp.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

const QString kUser = QStringLiteral("u-ada");
const QString kMe = QStringLiteral("/api/me");

/// Ada signed in on a private dev server; her food preferences on a manual clock.
struct Fixture : testing::SignedInApp
{
    // Keeps pointers to the app, clock and feedback of the base, and is destroyed before them
    // because it belongs to the derived struct.
    std::unique_ptr<FoodPrefsModel> prefs;

    /// `stored`: profile fields the server holds for Ada before the app asks.
    explicit Fixture(const QJsonObject &stored = {}, bool profileFirst = true)
        : SignedInApp({ kUser, 1000, [stored](AppSettings &, dev::DevState &state) {
                           // Replaces whole top-level fields and leaves the rest of the seeded
                           // profile alone. A `diet` passed in must therefore carry both of its
                           // flags.
                           for (auto it = stored.begin(); it != stored.end(); ++it)
                               state.users[kUser].profile.insert(it.key(), it.value());
                       } })
    {
        // Done before the model is made, so that it finds a profile and starts out loaded. Passing
        // false gives the cold start, where the test asks for the profile itself.
        if (profileFirst)
            waitForTask(app->refreshMe());
        prefs = std::make_unique<FoodPrefsModel>(FoodPrefsModel::Services { app.get(), &clock, &feedback });
        // Drops the GET of refreshMe() from the count, so that patches() starts at 0.
        server.server().resetRequestCounts();
    }

    // Counts by path and not by method: a GET of the profile after the fixture is built counts as
    // well.
    int patches() { return server.server().requests(kMe); }
    QJsonObject stored()
    {
        QMutexLocker lock(&server.server().state().mutex);
        return server.server().state().meJson(kUser);
    }
    /// Lets the save delay pass and the requests it starts finish.
    void settle()
    {
        // The save delay runs on the manual clock and passes at once, but the request is real
        // network traffic and has to be waited for. A timeout in QVERIFY records the failure and
        // leaves settle() alone, so the calling test still runs on.
        clock.advance(FoodPrefsModel::kSaveDelayS);
        QVERIFY(processUntil([this] { return !prefs->isSaving(); }));
    }
};

QStringList texts(const QJsonValue &list)
{
    // A missing field or one that is no array gives an empty list, so the comparison fails with a
    // readable difference.
    QStringList out;
    for (const QJsonValue &v : list.toArray())
        out << v.toString();
    return out;
}

} // namespace

// Each test changes the model, checks what it shows at once, then calls settle() and compares what
// the server has stored. The two clocks matter: the save delay moves with the fixture's manual
// clock, while requests take real time. Tests that expect no request therefore advance the clock
// past the delay and then still wait a moment for one to turn up.
class TestFoodPrefsModel : public QObject
{
    Q_OBJECT
private slots:
    void quickChangesSendOneSaveWithTheLastValues()
    {
        Fixture f;
        QVERIFY(f.prefs->loaded());
        for (int i = 0; i < 5; ++i) {
            f.prefs->stepPriceCap(+1);
            // Stops 0.1 s short of the delay, and the next step starts it anew. Five steps of 0.50
            // from no cap make 2.50, sent in one save by settle().
            f.clock.advance(FoodPrefsModel::kSaveDelayS - 0.1);
        }
        QCOMPARE(f.patches(), 0);
        f.settle();
        QCOMPARE(f.patches(), 1);
        QCOMPARE(f.stored().value("price_cap_chf").toDouble(), 2.5);
        // The answer to the save also reaches the app's own profile, with no refresh in between.
        QCOMPARE(f.app->me()->priceCapChf, std::optional(2.5));
    }

    // Turning vegan on is the one change here that moves the other flag. Turning either one off
    // leaves the other as it was, so vegan without vegetarian is a state the model accepts.
    void theDietRules_data()
    {
        QTest::addColumn<bool>("vegetarianBefore");
        QTest::addColumn<bool>("veganBefore");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("vegetarian");
        QTest::addColumn<bool>("vegan");
        QTest::newRow("vegan on turns vegetarian on") << false << false << "vegan on" << true << true;
        QTest::newRow("vegetarian off leaves vegan on") << true << true << "vegetarian off" << false << true;
        QTest::newRow("vegan off leaves vegetarian on") << true << true << "vegan off" << true << false;
    }
    void theDietRules()
    {
        QFETCH(bool, vegetarianBefore);
        QFETCH(bool, veganBefore);
        QFETCH(QString, change);
        QFETCH(bool, vegetarian);
        QFETCH(bool, vegan);
        Fixture f(
            { { "diet", QJsonObject { { "vegetarian", vegetarianBefore }, { "vegan", veganBefore } } } });
        // The last branch stands for "vegetarian off" and takes any other text too, so a new kind
        // of change in the table needs a branch of its own.
        if (change == u"vegan on")
            f.prefs->setVegan(true);
        else if (change == u"vegan off")
            f.prefs->setVegan(false);
        else
            f.prefs->setVegetarian(false);
        QCOMPARE(f.prefs->vegetarian(), vegetarian);
        QCOMPARE(f.prefs->vegan(), vegan);
        f.settle();
        // Turning vegan on changes two flags, and both go out in the same request.
        QCOMPARE(f.patches(), 1);
        const QJsonObject diet = f.stored().value("diet").toObject();
        QCOMPARE(diet.value("vegetarian").toBool(), vegetarian);
        QCOMPARE(diet.value("vegan").toBool(), vegan);
    }

    void allergensGoSortedAndUnknownOnesStay()
    {
        Fixture f({ { "allergens", QJsonArray { "lupin" } } });
        QCOMPARE(f.prefs->allergens(), QStringList { "lupin" });
        // Tapped out of order on purpose. Together with the stored "lupin", which is never tapped,
        // they must reach the server in alphabetical order.
        for (const char *tap : { "nuts", "gluten", "eggs" })
            f.prefs->toggleAllergen(QString::fromLatin1(tap));
        QCOMPARE(f.feedback.log(), (QStringList { "selection", "selection", "selection" }));
        f.settle();
        QCOMPARE(texts(f.stored().value("allergens")), (QStringList { "eggs", "gluten", "lupin", "nuts" }));
        // A second tap takes the allergen off again, and the others keep their order.
        f.prefs->toggleAllergen("gluten");
        f.settle();
        QCOMPARE(texts(f.stored().value("allergens")), (QStringList { "eggs", "lupin", "nuts" }));
    }

    // The steps lie on a grid of 0.50 from none up to 20. A stored value off that grid or above it
    // is kept until the cap itself is stepped: 12.30 goes up to the next grid point, 12.50, not to
    // 12.80, and 25 goes down to 20.00, not to 24.50. Stepping below 0.50 ends at "None".
    void theCapsTextAndWhatIsSent_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<int>("step"); // 0: the vegetarian switch changes instead
        QTest::addColumn<QString>("text"); // after the change
        QTest::addColumn<double>("sent");
        QTest::newRow("no cap") << QJsonValue(QJsonValue::Undefined) << 0 << "None" << 0.0;
        QTest::newRow("first step") << QJsonValue(0) << +1 << "CHF 0.50" << 0.5;
        QTest::newRow("stored 25 kept") << QJsonValue(25) << 0 << "CHF 25.00" << 25.0;
        QTest::newRow("stored 25 stepped down") << QJsonValue(25) << -1 << "CHF 20.00" << 20.0;
        QTest::newRow("off the grid kept") << QJsonValue(12.3) << 0 << "CHF 12.30" << 12.3;
        QTest::newRow("off the grid stepped up") << QJsonValue(12.3) << +1 << "CHF 12.50" << 12.5;
        QTest::newRow("down to none") << QJsonValue(0.5) << -1 << "None" << 0.0;
    }
    void theCapsTextAndWhatIsSent()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(int, step);
        QFETCH(QString, text);
        QFETCH(double, sent);
        QJsonObject profile;
        // Leaves the field out altogether, which is a different case from a stored 0.
        if (!stored.isUndefined())
            profile.insert("price_cap_chf", stored);
        Fixture f(profile);
        if (step != 0)
            f.prefs->stepPriceCap(step);
        else
            f.prefs->setVegetarian(true);
        QCOMPARE(f.prefs->priceCapText(), text);
        f.settle();
        QCOMPARE(f.stored().value("price_cap_chf").toDouble(), sent);
    }

    void showingSendsNothing()
    {
        Fixture f({ { "diet", QJsonObject { { "vegetarian", true }, { "vegan", false } } } });
        f.prefs->load();
        f.clock.advance(10);
        // The wait is meant to run out: the clock has moved well on, and a request started by
        // load() would get time to reach the server.
        QVERIFY(!processUntil([&] { return f.patches() > 0; }, 200));
        QVERIFY(f.prefs->vegetarian());
    }

    // A cold start: the section shows before the profile has arrived.
    void nothingIsSavedBeforeTheProfileArrives()
    {
        Fixture f({ { "allergens", QJsonArray { "soy" } }, { "price_cap_chf", 9 } }, false);
        QVERIFY(!f.prefs->loaded());
        QVERIFY(!f.prefs->canStepPriceCapUp());
        // Changes made before the profile is there are dropped, not queued. Sending them would
        // overwrite stored allergens and a cap that the model has not seen yet, here "soy" and
        // 9.00.
        f.prefs->setVegetarian(true);
        f.prefs->toggleAllergen("nuts");
        f.clock.advance(10);
        QVERIFY(!processUntil([&] { return f.patches() > 0; }, 200));
        // Connected before the profile is fetched, since loadedChanged comes with its arrival and
        // must come once.
        QSignalSpy loaded(f.prefs.get(), &FoodPrefsModel::loadedChanged);
        waitForTask(f.app->refreshMe());
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(f.prefs->allergens(), QStringList { "soy" });
        QCOMPARE(f.prefs->priceCapText(), QStringLiteral("CHF 9.00"));
        QVERIFY(!f.prefs->vegetarian());
        QCOMPARE(f.patches(), 1); // the profile's own GET
    }

    // The first save is held; a change meanwhile goes out only after it, with the newest values,
    // and the older answer never becomes the app's profile.
    void savesGoOneAtATime()
    {
        Fixture f;
        QList<bool> veganSeen; // the app's profile each time it changes
        // Connected after the fixture has fetched the profile, so the list gets entries from the
        // save answers alone.
        QObject::connect(f.app.get(), &AppModel::meChanged,
            [&] { veganSeen << (f.app->me() && f.app->me()->diet && f.app->me()->diet->vegan); });
        // Must precede the first change, so that its save is still unanswered when the second
        // change is made.
        f.server.server().holdAnswers(kMe);
        f.prefs->setVegetarian(true);
        f.clock.advance(FoodPrefsModel::kSaveDelayS);
        QVERIFY(processUntil([&] { return f.server.server().heldCount() == 1; }));
        f.prefs->setVegan(true);
        f.clock.advance(FoodPrefsModel::kSaveDelayS);
        // The held save already counts as 1. The second delay has passed, yet its save must wait
        // for the first answer.
        QVERIFY(!processUntil([&] { return f.patches() > 1; }, 200));
        // Ends the holding before the release, or the second save would be held in its turn and
        // never finish.
        f.server.server().stopHolding();
        QCOMPARE(f.server.server().releaseHeld(), 1);
        QVERIFY(processUntil([&] { return f.patches() == 2 && !f.prefs->isSaving(); }));
        QVERIFY(f.stored().value("diet").toObject().value("vegan").toBool());
        // One entry, and it is true: had the first answer been taken over, a false for its vegan
        // flag would stand in front of it.
        QCOMPARE(veganSeen, QList<bool> { true });
    }

    void aFailedSaveSaysSoUntilOneSucceeds()
    {
        Fixture f;
        dev::DevFaults faults;
        faults.errorStatus = 500;
        faults.pathPrefix = kMe;
        f.server.server().setFaults(faults);
        f.prefs->toggleAllergen("fish");
        f.settle();
        // "Couldn't save: " is 15 characters long, so the size check asks for a reason after it
        // without fixing the wording.
        QVERIFY2(f.prefs->saveError().startsWith(u"Couldn't save: ") && f.prefs->saveError().size() > 15,
            qPrintable(f.prefs->saveError()));
        QVERIFY(f.prefs->hasAllergen("fish")); // the user's value stays
        f.prefs->toggleAllergen("soy");
        f.settle();
        QVERIFY(!f.prefs->saveError().isEmpty());
        f.server.server().setFaults({});
        // Takes "soy" off again. The save that gets through carries the whole list, so "fish",
        // whose own save failed, is stored now without a new tap.
        f.prefs->toggleAllergen("soy");
        f.settle();
        QCOMPARE(f.prefs->saveError(), QString());
        QCOMPARE(texts(f.stored().value("allergens")), QStringList { "fish" });
    }

    void anAnswerThatIsNoProfilePatchesTheAppsOwn()
    {
        Fixture f;
        dev::DevFaults faults;
        // The fault here is a successful status with a body that lacks the fields of a profile.
        // The save counts as done, and the app's profile gets the values that were sent.
        faults.errorStatus = 200;
        faults.errorBody = R"({"ok":true})";
        faults.pathPrefix = kMe;
        f.server.server().setFaults(faults);
        f.prefs->setVegan(true);
        f.prefs->stepPriceCap(+1);
        f.settle();
        QCOMPARE(f.prefs->saveError(), QString());
        const MeDTO &me = *f.app->me();
        // The fields that were not part of the save survive; a profile read from this answer would
        // have no id.
        QCOMPARE(me.id, kUser);
        QCOMPARE(me.diet, std::optional(DietDTO { true, true }));
        QCOMPARE(me.priceCapChf, std::optional(0.5));
        // An empty list and not nullopt, so the app's profile says that there are no allergens,
        // not that they are unknown.
        QCOMPARE(me.allergens, std::optional(QList<QString> {}));
    }

    // Each word gets a capital and the rest goes to lower case, whatever the case of the
    // identifier.
    void chipLabels_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("label");
        QTest::newRow("one word") << "gluten"
                                  << "Gluten";
        QTest::newRow("words") << "tree nuts"
                               << "Tree Nuts";
        QTest::newRow("upper case") << "SHELLFISH"
                                    << "Shellfish";
    }
    void chipLabels()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, label);
        QCOMPARE(FoodPrefsModel::allergenLabel(identifier), label);
        QCOMPARE(FoodPrefsModel::allergenOptions().size(), 10);
    }
};

QTEST_GUILESS_MAIN(TestFoodPrefsModel)
#include "tst_foodprefsmodel.moc"
