// SPDX-License-Identifier: MIT
// Qt Quick tests of the schedule tab on a whole app against the in-process dev server: the demo
// user following a small catalogue whose lectures run every week, recorded feedback, and a
// manual clock of the tab's own that each test starts at the moment it needs (QML: `tab`).
#include "core/appmodel.h"
#include "platform/appstate/manualapplicationstate.h"
#include "platform/clock/manualclock.h"
#include "platform/filepicker/scriptedfilepicker.h"
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "timetable/engine/timetablecalendar.h"
#include "timetable/schedulescreen.h"
#include "timetable/scheduleweekmodel.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devtimetable.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "tools/screentest/serverfault.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "venue/store/venuestore.h"

#include <QAccessible>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>
#include <sys/stat.h>
#include <zlib.h>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_TimetablePlugin)

namespace {

// Every week of the year. Wednesday: three lectures (one without a room id but with a place,
// one with neither); Thursday one; Monday and Tuesday none, Friday one.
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
    {"number": "402-0043-00L", "title": "Physics", "type": "V", "semester": "all",
     "slots": [{"day": 4, "start": "10:15", "end": "12:00", "building": "HG", "floor": "F", "room": "5"},
               {"day": 5, "start": "08:15", "end": "09:00", "building": "HG", "floor": "F", "room": "5"}]},
    {"number": "401-0141-00L", "title": "Linear Models", "type": "V", "semester": "all", "slots": []}
  ]
})";

/// What the tests set up per case (QML: `tab`).
class ScheduleHarness : public QObject
{
    Q_OBJECT

public:
    /// Puts the tab's services on `engine`, which owns the harness; `begin` fills them in.
    ScheduleHarness(qvn::testing::ScreenTestEnv &env, QQmlEngine &engine)
        : QObject(&engine)
        , m_env(env)
    {
        qvn::QmlServices::put(engine, &m_services);
        m_timetable = qvn::dev::DevTimetable::of(env.server().server());
        if (!m_timetable || !m_timetable->setCatalogue(kCatalogue))
            qFatal("the dev server has no timetable");
    }

    /// A fresh tab clock at a Zurich wall-clock time ("2025-03-05T10:00"), foreground, the
    /// schedule tab selected, no faults, the demo off and `follow` followed. Call before the
    /// view is made.
    Q_INVOKABLE void begin(const QString &zurichTime, const QStringList &follow)
    {
        const QDateTime at = QDateTime::fromString(zurichTime, Qt::ISODate);
        const QDateTime zurich(at.date(), at.time(), qvn::timetable::timetableTimeZone());
        m_clock = std::make_unique<qvn::ManualClock>(double(zurich.toMSecsSinceEpoch()) / 1000.0);
        m_state = std::make_unique<qvn::ManualApplicationState>();
        m_timetable->reset();
        for (const QString &number : follow)
            (void)m_timetable->follow(QStringLiteral("u-ada"), number);
        m_env.server().server().setFaults({});
        m_env.server().server().stopHolding();
        m_env.server().server().releaseHeld();
        m_env.server().server().resetRequestCounts();
        m_env.settings().setDemoTimetable(false);
        m_env.app().setSelectedTab(qvn::AppTab::schedule);
        m_services.app = &m_env.app();
        m_services.clock = m_clock.get();
        m_services.feedback = &m_env.feedback();
        m_services.applicationState = m_state.get();
        m_picker = std::make_unique<qvn::ScriptedFilePicker>();
        m_services.imports.filePicker = m_picker.get();
        m_services.imports.recognizer = m_recognizer;
        m_services.imports.venueStore
            = [this] { return std::make_unique<qvn::VenueStore>(m_env.api(), m_env.settings()); };
        m_env.feedback().clear();
    }
    /// The tab's clock moves on; its calls fall due.
    Q_INVOKABLE void advance(double seconds) { m_clock->advance(seconds); }
    Q_INVOKABLE double now() const { return m_clock->now(); }
    Q_INVOKABLE void background(bool on)
    {
        if (on)
            m_state->enterBackground();
        else
            m_state->enterForeground();
    }
    Q_INVOKABLE void selectTab(const QString &tab)
    {
        m_env.app().setSelectedTab(tab == u"navigate" ? qvn::AppTab::navigate
                : tab == u"socials"                   ? qvn::AppTab::socials
                                                      : qvn::AppTab::schedule);
    }
    Q_INVOKABLE QString selectedTab() const { return qvn::appTabText(m_env.app().selectedTab()); }
    /// The title of the app model's pending destination; empty without one.
    Q_INVOKABLE QString pendingTitle() const
    {
        const auto &d = m_env.app().pendingDestination();
        return d ? d->title : QString();
    }
    Q_INVOKABLE QString pendingRoomId() const
    {
        const auto &d = m_env.app().pendingDestination();
        return d && d->roomId ? *d->roomId : QString();
    }
    Q_INVOKABLE void clearPending() { m_env.app().setPendingDestination(std::nullopt); }
    /// Every schedule request so far as "from..to".
    Q_INVOKABLE QStringList weekRequests() const { return m_timetable->scheduleRequests(); }
    /// The timetable hook's JSON ("fail_weeks", "holds", …) with the request log kept.
    Q_INVOKABLE void faults(const QString &json)
    {
        m_timetable->setFaults(
            qvn::dev::DevTimetableFaults::fromJson(QJsonDocument::fromJson(json.toUtf8()).object()));
    }
    Q_INVOKABLE int held() const { return m_env.server().server().heldCount(); }
    Q_INVOKABLE int release() { return m_env.server().server().releaseHeld(); }
    /// Answers under the path wait until released; "" stops holding (held ones stay held).
    Q_INVOKABLE void hold(const QString &path)
    {
        if (path.isEmpty())
            m_env.server().server().stopHolding();
        else
            m_env.server().server().holdAnswers(path);
    }
    /// The recogniser plays this line fixture of the sample campus ("shots/light-de.lines.json");
    /// "" plays nothing. Call before `begin`.
    Q_INVOKABLE bool readLines(const QString &fixture)
    {
        if (fixture.isEmpty()) {
            m_recognizer = std::make_shared<qvn::FixtureTextRecognizer>(QList<qvn::RecognizedLine> {});
            return true;
        }
        auto lines = qvn::FixtureTextRecognizer::fromFile(sample(fixture));
        if (lines)
            m_recognizer = std::make_shared<qvn::FixtureTextRecognizer>(std::move(*lines));
        return lines.has_value();
    }
    /// The sample campus's timetable file at `relative` ("calendars/utc.ics").
    Q_INVOKABLE QString sample(const QString &relative) const
    {
        return qvn::testing::ScreenTestEnv::campusDir() + QStringLiteral("/timetable/") + relative;
    }
    /// The sample campus's catalogue in place of the small one, every course in every week;
    /// without the courses whose title starts with `leaveOut`, when given.
    Q_INVOKABLE bool useSampleCatalogue(const QString &leaveOut = {})
    {
        QFile file(sample(QStringLiteral("courses.json")));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QJsonObject catalogue = QJsonDocument::fromJson(file.readAll()).object();
        QJsonArray courses;
        for (const QJsonValue &course : catalogue.value(QStringLiteral("courses")).toArray()) {
            QJsonObject c = course.toObject();
            if (!leaveOut.isEmpty() && c.value(QStringLiteral("title")).toString().startsWith(leaveOut))
                continue;
            c.insert(QStringLiteral("semester"), QStringLiteral("all"));
            courses.append(c);
        }
        catalogue.insert(QStringLiteral("courses"), courses);
        catalogue.insert(QStringLiteral("semesters"),
            QJsonObject { { QStringLiteral("all"),
                QJsonObject { { QStringLiteral("first_week"), 1 }, { QStringLiteral("last_week"), 53 } } } });
        return m_timetable->setCatalogue(QJsonDocument(catalogue).toJson());
    }
    /// The rooms of a sample screenshot's expected entries ("shots/light-de.expected.json").
    Q_INVOKABLE QStringList expectedRooms(const QString &expected) const
    {
        QFile file(sample(expected));
        QStringList rooms;
        if (file.open(QIODevice::ReadOnly))
            for (const QJsonValue &entry :
                QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray())
                rooms.append(entry.toObject().value(QStringLiteral("room")).toString());
        return rooms;
    }
    /// The screen's week model has no week load in flight.
    Q_INVOKABLE bool weeksSettled(QObject *screen) const
    {
        auto *s = qobject_cast<qvn::ScheduleScreen *>(screen);
        return s && s->model() && s->model()->loadingWeeks().isEmpty();
    }
    /// The next pick answers this path; "" cancels.
    Q_INVOKABLE void pick(const QString &path)
    {
        m_picker->enqueue(path.isEmpty() ? qvn::FilePick::cancelled() : qvn::FilePick::picked(path));
    }
    Q_INVOKABLE void pickFails(const QString &text) { m_picker->enqueue(qvn::FilePick::failed(text)); }
    /// Writes a file of `text` (repeated to `size` bytes when given) into a private folder.
    Q_INVOKABLE QString writeFile(const QString &name, const QString &text, int size = 0)
    {
        QByteArray bytes = text.toUtf8();
        if (size > 0)
            bytes = bytes.repeated(size / qMax<qsizetype>(1, bytes.size()) + 1).left(size);
        QFile file(filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return file.fileName();
    }
    /// A PNG whose header announces `width` × `height` pixels and nothing more.
    Q_INVOKABLE QString writePngHeader(const QString &name, int width, int height)
    {
        QByteArray ihdr("IHDR", 4);
        for (quint32 v : { quint32(width), quint32(height) })
            for (int shift = 24; shift >= 0; shift -= 8)
                ihdr.append(char((v >> shift) & 0xff));
        ihdr.append("\x08\x06\x00\x00\x00", 5);
        const quint32 crc
            = quint32(crc32(0, reinterpret_cast<const Bytef *>(ihdr.constData()), uInt(ihdr.size())));
        QByteArray bytes("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12);
        bytes += ihdr;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((crc >> shift) & 0xff));
        QFile file(filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return file.fileName();
    }
    Q_INVOKABLE QString makeFifo(const QString &name)
    {
        const QString path = filePath(name);
        QFile::remove(path);
        return mkfifo(qPrintable(path), 0600) == 0 ? path : QString();
    }
    Q_INVOKABLE QString folder() const { return m_filesPath; }
    QString filePath(const QString &name) const { return m_filesPath + QLatin1Char('/') + name; }
    /// Requests so far to exactly this path.
    Q_INVOKABLE int requests(const QString &path) const
    {
        return m_env.server().server().requestCountsByPath().value(path);
    }
    /// Answers under `prefix` fail with `status` (0 clears).
    Q_INVOKABLE void failPath(const QString &prefix, int status)
    {
        qvn::testing::setServerFault(m_env.server(), status, {}, -1, prefix);
    }
    Q_INVOKABLE QStringList feedbackLog() const { return m_env.feedback().log(); }
    Q_INVOKABLE QStringList followed() const { return m_timetable->followedNumbers(QStringLiteral("u-ada")); }
    /// Does what a screen reader's "activate" does on `item`; false when it offers no press.
    Q_INVOKABLE bool accessiblePress(QObject *item) const
    {
        QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        QAccessibleActionInterface *actions = face ? face->actionInterface() : nullptr;
        const QString press = QAccessibleActionInterface::pressAction();
        if (!actions || !actions->actionNames().contains(press))
            return false;
        actions->doAction(press);
        return true;
    }
    /// The characters of `text` (white space aside) that `font`'s own face lacks, which the
    /// system would draw from another font or as a box.
    Q_INVOKABLE QString missingGlyphs(const QString &text, const QFont &font) const
    {
        const QRawFont face = QRawFont::fromFont(font);
        QString missing;
        for (const char32_t c : text.toUcs4()) {
            if (!QChar::isSpace(c) && !face.supportsCharacter(c))
                missing += QString::fromUcs4(&c, 1);
        }
        return missing;
    }

private:
    qvn::testing::ScreenTestEnv &m_env;
    qvn::dev::DevTimetable *m_timetable = nullptr;
    std::unique_ptr<qvn::ManualClock> m_clock;
    std::unique_ptr<qvn::ManualApplicationState> m_state;
    qvn::ScheduleScreen::Services m_services;
    std::unique_ptr<qvn::ScriptedFilePicker> m_picker;
    std::shared_ptr<const qvn::TextRecognizer> m_recognizer
        = std::make_shared<qvn::FixtureTextRecognizer>(QList<qvn::RecognizedLine> {});
    QTemporaryDir m_files;
    const QString m_filesPath = m_files.path();
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "timetable_screen", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            qvn::KitFeedback::install(&env.feedback());
            engine.rootContext()->setContextProperty(QStringLiteral("tab"), new ScheduleHarness(env, engine));
        });
}

#include "quickmain.moc"
