// SPDX-License-Identifier: MIT
// qvn-shot's schedule tab: its states on a whole app against the in-process dev server.
#include "tools/shot/scheduleshots.h"

#include "core/appmodel.h"
#include "core/appsettings.h"
#include "platform/appstate/manualapplicationstate.h"
#include "platform/clock/manualclock.h"
#include "platform/filepicker/scriptedfilepicker.h"
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "timetable/engine/timetablecalendar.h"
#include "timetable/scheduleimports.h"
#include "timetable/schedulereviewmodel.h"
#include "timetable/schedulescreen.h"
#include "timetable/scheduleweekmodel.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devtimetable.h"
#include "tools/screentest/screentestenv.h"
#include "tools/shot/shotitems.h"
#include "tools/shot/shotjobs.h"
#include "tools/shot/shotstderr.h"
#include "tools/shot/shotwait.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"
#include "venue/store/venuestore.h"

#include <QAccessible>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextStream>
#include <functional>
#include <memory>

namespace qvn {

namespace {

// Every week of the year, so any "now" has lectures: a Wednesday of three (one running at
// 10:15, one without a place), a long title on Thursday, a right-to-left one on Friday.
const char kCatalogue[] = R"({
  "semesters": {"all": {"first_week": 1, "last_week": 53}},
  "courses": [
    {"number": "401-0131-00L", "title": "Linear Algebra", "type": "V", "semester": "all",
     "lecturers": ["Anna Ammann", "Ben Bauer"],
     "slots": [{"day": 3, "start": "08:15", "end": "10:00", "building": "HG", "floor": "E", "room": "01",
                "room_id": "QHV.HG.E.01"}]},
    {"number": "252-0027-00L", "title": "Programming", "type": "U", "semester": "all",
     "slots": [{"day": 3, "start": "10:15", "end": "12:00", "building": "NW", "floor": "1", "room": "12"}]},
    {"number": "252-0028-00L", "title": "Reading Group", "semester": "all",
     "slots": [{"day": 3, "start": "14:15", "end": "15:00"}]},
    {"number": "402-0043-00L", "title": "Physics of Continuous Media, Waves and Fields with Applications to Engineering Structures and the Earth", "type": "V", "semester": "all",
     "slots": [{"day": 4, "start": "10:15", "end": "12:00", "building": "HG", "floor": "F", "room": "5"}]},
    {"number": "851-0101-00L", "title": "מבוא לפילוסופיה", "type": "S", "semester": "all",
     "slots": [{"day": 5, "start": "08:15", "end": "09:00", "building": "HG", "floor": "F", "room": "5"}]},
    {"number": "401-0141-00L", "title": "Linear Models", "type": "V", "semester": "all",
     "lecturers": ["Carla Conti"], "slots": []}
  ]
})";

// Five of the catalogue's six courses. 401-0141-00L is left out, so the default user has one
// course on offer that is not followed, and that course has no slots either.
const QStringList kFollowed { QStringLiteral("401-0131-00L"), QStringLiteral("252-0027-00L"),
    QStringLiteral("252-0028-00L"), QStringLiteral("402-0043-00L"), QStringLiteral("851-0101-00L") };

using shot::accessibleName;
using shot::err;
using shot::findShown;
using shot::tap;

/// "a/b": the shown item named b inside the shown item named a.
QQuickItem *findNamed(QQuickItem *root, const QString &path)
{
    // Each name narrows the search to the item found for the name before it. findShown takes the
    // last shown match and there is no way back: with two shown items named "a", "a/b" looks only
    // inside the later one and gives null if "b" sits in the other. The starting item itself can
    // match too.
    QQuickItem *item = root;
    for (const QString &name : path.split(QLatin1Char('/'))) {
        item = findShown(item, [&name](QQuickItem *i) { return i->objectName() == name; });
        if (!item)
            return nullptr;
    }
    return item;
}

/// The app the states run on, made once.
class ScheduleShots
{
public:
    // The server, settings and theme store made or reached here serve every picture of the run, so
    // shoot() has to set or restore whatever a state changes. Without a timetable on the server
    // m_timetable stays null and shoot() returns 1 for each picture.
    ScheduleShots()
    {
        KitFeedback::install(&m_env.feedback());
        m_timetable = dev::DevTimetable::of(m_env.server().server());
        if (m_timetable)
            m_timetable->setCatalogue(kCatalogue);
    }

    // Makes one picture in a fixed order: theme, clock and followed courses, then the leading
    // switches, then the screen, the remaining steps, the grab and last the clean-up. Returns 0
    // only if every step succeeded and the PNG was written, else 1.
    int shoot(const QJsonObject &state, const QString &theme, const QString &path)
    {
        if (!m_timetable)
            return 1;
        // Both theme values are written for each picture because the store is shared and would
        // keep the look of the picture before. "parchment" is the light appearance with
        // setMarauder(true); "light" is the same with false.
        ThemeStore::shared()->setAppearance(
            theme == u"dark" ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        ThemeStore::shared()->setMarauder(theme == u"parchment");
        const QDateTime at = QDateTime::fromString(
            state.value("now").toString(QStringLiteral("2025-03-05T10:05:30")), Qt::ISODate);
        // Only the date and time parts of "now" are used, read as wall-clock time in the
        // timetable's zone, so the machine's own zone has no effect. The default 10:05:30 on 5
        // March 2025 is 09:05:30 UTC in Zurich, which gives the clock 1741165530.0 seconds. That
        // Wednesday moment lies between the lecture ending at 10:00 and the one starting at 10:15.
        ManualClock clock(
            double(QDateTime(at.date(), at.time(), timetable::timetableTimeZone()).toMSecsSinceEpoch())
            / 1000.0);
        ManualApplicationState appState;
        m_timetable->reset();
        const QJsonArray follow = state.value("follow").toArray();
        // The test is for the key, not for content: "follow": [] gives a user who follows nothing,
        // while a state without the key gets kFollowed.
        const QStringList numbers = state.contains("follow") ? toStrings(follow) : kFollowed;
        for (const QString &number : numbers)
            (void)m_timetable->follow(QStringLiteral("u-ada"), number);
        const QJsonArray steps = state.value("steps").toArray();
        bool demo = false;
        // The whole list is searched, so a "demo" step counts wherever it stands, and one true
        // value is enough even if a later step says false. The setting has to be in place before
        // the engine below creates the screen.
        for (const QJsonValue &step : steps)
            demo = demo || step.toObject().value("demo").toBool();
        m_env.settings().setDemoTimetable(demo);
        m_env.app().setSelectedTab(AppTab::schedule);

        // These services point at locals of this call (clock, appState, picker). They are declared
        // before the engine, so the engine and its screen are destroyed first and never outlive
        // what they point to.
        ScheduleScreen::Services services;
        services.app = &m_env.app();
        services.clock = &clock;
        services.feedback = &m_env.feedback();
        services.applicationState = &appState;
        // Files come from the scripted chooser; a picked screenshot is "read" as the state's
        // line fixture of the sample campus says (nothing without one).
        ScriptedFilePicker picker;
        services.imports.filePicker = &picker;
        services.imports.recognizer = recognizerOf(state.value("lines").toString());
        services.imports.venueStore
            = [this] { return std::make_unique<VenueStore>(m_env.api(), m_env.settings()); };
        // Lets runStep() queue files in this call's picker; cleared again before the picker goes
        // out of scope.
        m_picker = &picker;
        if (state.value("sampleCatalogue").toBool())
            useSampleCatalogue();
        // The leading switches (faults, held answers, text size) are in place before the screen
        // sends its first requests; the other steps run on the drawn screen.
        qsizetype first = 0;
        // Stops at the first step that is not a switch and leaves its index in first. With fault,
        // textScale, tap, fault, first ends at 2: the first two are set here, and the tap and the
        // second fault go through runStep() on the drawn screen.
        for (; first < steps.size(); ++first) {
            const QJsonObject step = steps.at(first).toObject();
            if (!step.contains("fault") && !step.contains("holdAnswers") && !step.contains("textScale")
                && !step.contains("demo"))
                break;
            setSwitch(step);
        }

        QQmlApplicationEngine engine;
        // The services are put on the engine before loadData(), which creates ScheduleView
        // straight away.
        QmlServices::put(engine, &services);
        engine.loadData(
            QByteArrayLiteral("import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Timetable\n"
                              "PhoneWindow { visible: true; content: Component { ScheduleView {} } }\n"));
        // No root object means the QML did not load; the window is then null and result stays 1,
        // but the clean-up below still runs.
        auto *window = engine.rootObjects().isEmpty()
            ? nullptr
            : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        int result = 1;
        if (window) {
            auto *screen = window->findChild<ScheduleScreen *>();
            bool ok = screen != nullptr;
            QJsonObject failed;
            // The first answers arrive (unless held), then the steps run.
            shot::runUntil([screen] { return screen->model()->loadingWeeks().isEmpty(); }, 3000);
            // After the first failure ok stays false, so the later steps are skipped and failed
            // keeps the step that stopped the run for the message below.
            for (qsizetype i = first; i < steps.size(); ++i)
                if (ok && !(ok = runStep(steps.at(i).toObject(), *window, *screen, clock)))
                    failed = steps.at(i).toObject();
            if (!ok)
                err() << "qvn-shot: a step of " << state.value("name").toString()
                      << " did not run: " << QJsonDocument(failed).toJson(QJsonDocument::Compact) << Qt::endl;
            shot::runFor(700); // sheets, menus and fades play on the window's time
            // A pushed page wholly in view, not halfway in.
            const QImage image = shot::grabSettled(*window);
            // ok is tested first, so a picture whose step failed is never saved, although the
            // window was still grabbed.
            result = ok && !image.isNull() && image.save(path, "PNG") ? 0 : 1;
        }
        // From here on the shared app and server go back to their starting state for the next
        // picture: the built-in catalogue in case the sample one was used, no held answers, text
        // scale 1 and the demo week off.
        m_timetable->reset();
        m_timetable->setCatalogue(kCatalogue);
        m_picker = nullptr;
        m_env.server().server().stopHolding();
        m_env.server().server().releaseHeld();
        SystemPrefs::shared()->setTextScale(1);
        m_env.settings().setDemoTimetable(false);
        return result;
    }

private:
    static QStringList toStrings(const QJsonArray &array)
    {
        QStringList out;
        for (const QJsonValue &value : array)
            out.append(value.toString());
        return out;
    }

    // Runs one step and returns whether it succeeded; false ends the state. The first key that
    // matches below decides, so a step holding both "tap" and "shows" only taps. The runFor()
    // pauses let the window catch up before the next step looks at it.
    bool runStep(const QJsonObject &step, QQuickWindow &window, ScheduleScreen &screen, ManualClock &clock)
    {
        if (step.contains("fault") || step.contains("holdAnswers") || step.contains("textScale")
            || step.contains("demo")) {
            setSwitch(step);
            shot::runFor(300);
            return true;
        }
        if (step.contains("advance")) {
            // The screen's clock is manual and moves only here, by the seconds given. The runFor()
            // waits take real time and leave it where it is.
            clock.advance(step.value("advance").toDouble());
            shot::runFor(300);
            return true;
        }
        // "pick" has two meanings told apart by type: an object picks a file, a string picks a
        // day. This test has to stay ahead of the contains("pick") branch further down, which
        // would otherwise take the objects as well.
        if (step.value("pick").isObject()) {
            // A file from the chooser: "calendar" or "screenshot", relative to the sample
            // campus's timetable folder.
            const QJsonObject pick = step.value("pick").toObject();
            const bool calendar = pick.contains("calendar");
            // The file is queued before the import starts, so the chooser has its answer ready
            // when it is asked.
            m_picker->enqueue(
                FilePick::picked(sampleFile(pick.value(calendar ? "calendar" : "screenshot").toString())));
            if (calendar)
                screen.imports()->importCalendar();
            else
                screen.imports()->scanScreenshot();
            shot::runFor(400);
            return true;
        }
        if (step.contains("whenReviewed")) {
            // The review sheet's lookups have ended.
            return shot::runUntil(
                [&screen] { return screen.imports()->review() && !screen.imports()->review()->loading(); },
                8000);
        }
        if (step.contains("whenError")) {
            // Waits for an error the screen arrives at by itself, for example after a fault; the
            // "error" step below writes one into the model directly.
            return shot::runUntil([&screen] { return !screen.errorText().isEmpty(); }, 5000);
        }
        if (step.contains("toast")) {
            screen.imports()->showToast(step.value("toast").toString());
            return true;
        }
        if (step.contains("pick")) {
            const QDate date = QDate::fromString(step.value("pick").toString(), Qt::ISODate);
            screen.pickDate(date.year(), date.month(), date.day());
            // The result of the wait is ignored on purpose of the step's rule: only a date that
            // does not parse fails it. A week whose answer is held can therefore still be loading
            // when the next step runs.
            shot::runUntil([&screen] { return screen.model()->loadingWeeks().isEmpty(); }, 5000);
            return date.isValid();
        }
        if (step.contains("error")) {
            screen.model()->setError(step.value("error").toString());
            return true;
        }
        if (step.contains("screen")) {
            const QJsonObject values = step.value("screen").toObject();
            // Keys are property names, written in the JSON object's key order. The step succeeds
            // whatever setProperty() returns, so a key has to match a property the screen
            // declares.
            for (auto it = values.begin(); it != values.end(); ++it)
                screen.setProperty(it.key().toUtf8().constData(), it.value().toVariant());
            shot::runFor(400);
            return true;
        }
        if (step.contains("tap")) {
            const QString name = step.value("tap").toString();
            // With several controls of the same name the last one drawn is tapped, so a button on
            // an open sheet wins over one beneath it. If none is shown, tap() gets null, clicks
            // nothing and the step fails.
            const bool done = tap(window, findShown(window.contentItem(), [&name](QQuickItem *i) {
                return accessibleName(i) == name;
            }));
            shot::runFor(400);
            return done;
        }
        if (step.contains("tapObject")) {
            const bool done
                = tap(window, findNamed(window.contentItem(), step.value("tapObject").toString()));
            shot::runFor(400);
            return done;
        }
        if (step.contains("type")) {
            // The keys go to the window and from there to the focused item, so a field needs focus
            // first, usually from a tap step. Characters are sent as Latin-1, so the text has to
            // stay within that set.
            for (const QChar c : step.value("type").toString())
                QTest::keyClick(&window, c.toLatin1());
            shot::runFor(100);
            return true;
        }
        if (step.contains("shows")) {
            const QString text = step.value("shows").toString();
            // The items are searched afresh on each try, so text that appears late still counts.
            // The comparison is exact: part of a label does not match.
            return shot::runUntil(
                [&] {
                    return findShown(window.contentItem(), [&text](QQuickItem *i) {
                        return accessibleName(i) == text || i->property("text").toString() == text;
                    }) != nullptr;
                },
                5000);
        }
        // A misspelt key ends here and fails the picture instead of being passed over.
        err() << "qvn-shot: unknown step " << QJsonDocument(step).toJson(QJsonDocument::Compact) << Qt::endl;
        return false;
    }

    /// A switch of the server or the system; the demo week is set before the screen is made.
    void setSwitch(const QJsonObject &step)
    {
        // The tests are independent, so one step can carry several switches. "demo" has no branch
        // because shoot() has already applied it.
        if (step.contains("fault"))
            m_timetable->setFaults(dev::DevTimetableFaults::fromJson(step.value("fault").toObject()));
        if (step.contains("holdAnswers"))
            m_env.server().server().holdAnswers(step.value("holdAnswers").toString());
        if (step.contains("textScale"))
            SystemPrefs::shared()->setTextScale(step.value("textScale").toDouble(1));
    }

    static QString sampleFile(const QString &relative)
    {
        return testing::ScreenTestEnv::campusDir() + QStringLiteral("/timetable/") + relative;
    }

    // Always returns a recognizer: one with no lines stands in when the state names no fixture or
    // the fixture cannot be loaded.
    static std::shared_ptr<const TextRecognizer> recognizerOf(const QString &fixture)
    {
        if (!fixture.isEmpty())
            if (auto lines = FixtureTextRecognizer::fromFile(sampleFile(fixture)))
                return std::make_shared<FixtureTextRecognizer>(std::move(*lines));
        return std::make_shared<FixtureTextRecognizer>(QList<RecognizedLine> {});
    }

    /// The sample campus's catalogue, every course in every week.
    void useSampleCatalogue()
    {
        QFile file(sampleFile(QStringLiteral("courses.json")));
        // If the file cannot be opened, the catalogue already set stays in use.
        if (!file.open(QIODevice::ReadOnly))
            return;
        QJsonObject catalogue = QJsonDocument::fromJson(file.readAll()).object();
        QJsonArray courses;
        for (const QJsonValue &course : catalogue.value("courses").toArray()) {
            QJsonObject c = course.toObject();
            // Overwrites the course's own semester. c is a copy, which is why the changed courses
            // are gathered in a new array and put back into the catalogue below.
            c.insert(QStringLiteral("semester"), QStringLiteral("all"));
            courses.append(c);
        }
        catalogue.insert(QStringLiteral("courses"), courses);
        // Replaces the file's semesters with the single one the courses now name. Weeks 1 to 53
        // cover any ISO week, so a state's "now" can be any date.
        catalogue.insert(QStringLiteral("semesters"),
            QJsonObject { { QStringLiteral("all"),
                QJsonObject { { QStringLiteral("first_week"), 1 }, { QStringLiteral("last_week"), 53 } } } });
        m_timetable->setCatalogue(QJsonDocument(catalogue).toJson());
    }

    // Declared first and so destroyed last: m_timetable is obtained from this environment's
    // server.
    testing::ScreenTestEnv m_env;
    dev::DevTimetable *m_timetable = nullptr;
    // Set only while shoot() runs, as it points at a local of that call.
    ScriptedFilePicker *m_picker = nullptr;
};

} // namespace

int runScheduleShots(const QCommandLineParser &parser)
{
    // Holds either an exit code, when there is nothing to draw, or the list of jobs. The app and
    // server are made only after that check, so a usage error does not start them.
    const auto planned
        = shot::planShots(parser, QStringLiteral("schedule"), shot::loadStates(QStringLiteral("schedule")));
    if (const int *exitCode = std::get_if<int>(&planned))
        return *exitCode;
    ScheduleShots shots;
    return shot::runShots(std::get<QList<shot::ShotJob>>(planned),
        [&shots](const shot::ShotJob &job) { return shots.shoot(job.state, job.theme, job.path) == 0; });
}

} // namespace qvn
