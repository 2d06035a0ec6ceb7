// SPDX-License-Identifier: MIT
// qvn-timetable --api URL --user NAME [--password PW] COMMAND ...
//
// Signs in as the app does (the password from --password, else $QVN_DEMO_PASSWORD, else the dev
// server's demo password, the key derived from it) and
// runs one timetable operation through the week model, printing JSON lines:
//   week DATE [--or-next]   the lectures of DATE's week ("today" for this week); with --or-next
//                           the first week from there on that has lectures (up to 30 weeks)
//   courses                 the followed courses
//   search Q                catalogue search
//   add N...                follow courses
//   remove N                stop following one
//   import FILE             import a calendar file
//   demo on|off             switch the demo week (stored in this user's settings)
//   states DATE --now T     the time state of each of DATE's lectures at T ("HH:mm" in Zurich
//                           on DATE, or an ISO date-time)
// A failure prints its user text on stderr and exits 1; a usage error exits 2.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "platform/clock/systemclock.h"
#include "sharing/passwordsignin.h"
#include "timetable/engine/lecturetimestates.h"
#include "timetable/engine/scheduleeventlabels.h"
#include "timetable/engine/timetablecalendar.h"
#include "timetable/scheduleweekmodel.h"
#include "tools/devserver/devdemoaccount.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <cstdio>

using namespace qvn;
using namespace qvn::timetable;

namespace {

// Runs one timetable command against a server and prints its result as compact JSON, one object
// per line. All argument checks come before the first request, so a usage error is found without a
// server. Sign-in follows; search then asks the client directly, and the other commands go through
// a week model built on the same client. Each coroutine is driven to its end by waitForTask, so
// the code reads top to bottom. Sign-in and search fail by exception, while the model keeps its
// failure in an error text that must be checked after each operation.
constexpr int kMaxWeeksAhead = 30;

// QJsonObject keeps its keys sorted, so fields come out alphabetically whatever the order of the
// inserts. Compact output holds no line breaks, which is what makes one line equal one object.
void printLine(const QJsonObject &object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    // A piped stdout is block-buffered, so without the flush a reader would not see a line until
    // the buffer fills or the program ends.
    std::fflush(stdout);
}

// Returns the exit code so that main can leave with "return fail(...)". The text goes to stderr,
// which leaves stdout holding nothing but JSON.
int fail(const QString &text)
{
    std::fprintf(stderr, "qvn-timetable: %s\n", qPrintable(text));
    return 1;
}

// Works like fail, but with exit code 2, so a script can tell a wrong call from an operation that
// failed.
int usage(const QString &text)
{
    std::fprintf(stderr,
        "qvn-timetable: %s\nusage: qvn-timetable --api URL --user NAME [--password PW] "
        "(week DATE [--or-next] | courses | search Q | add N... | remove N | import FILE | demo on|off | "
        "states DATE --now T)\n",
        qPrintable(text));
    return 2;
}

// Accepts "today" or an ISO date such as 2025-03-26; other text, such as 26.3.2025, gives nothing
// and main turns that into a usage error.
std::optional<QDateTime> dayArgument(const QString &text)
{
    if (text == u"today")
        return startOfDay(QDateTime::currentDateTimeUtc());
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    // The day begins in the timetable's time zone, not the machine's, so the same argument names
    // the same day on every host.
    return day.startOfDay(timetableTimeZone());
}

// Tries the clock time first and takes its date from the given day: 09:00 with 2025-03-26 is 09:00
// on that date in the timetable's zone. An empty text, as when --now is missing, fits neither form
// and gives nothing.
std::optional<QDateTime> nowArgument(const QString &text, const QDateTime &day)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (time.isValid())
        return QDateTime(timetableDate(day), time, timetableTimeZone());
    // An offset or Z in the text fixes the instant; without one Qt reads the text as the machine's
    // local time.
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
}

QJsonObject courseJson(const CourseDTO &course)
{
    QJsonObject out { { QStringLiteral("number"), course.number }, { QStringLiteral("title"), course.title },
        { QStringLiteral("lecturers"), QJsonArray::fromStringList(course.lecturers) } };
    // The key is left out when there is no type, rather than written as null; readers have to test
    // for its presence.
    if (course.type)
        out.insert(QStringLiteral("type"), *course.type);
    return out;
}

// Flattens an event into display-ready fields. The course and type keys appear only when the event
// has them; the other keys are always there.
QJsonObject eventJson(const ScheduleEventDTO &event)
{
    // Fixed locales keep dates, times and weekday names the same whatever language the machine is
    // set to.
    const QLocale posix(QStringLiteral("en_US_POSIX"));
    QJsonObject out { { QStringLiteral("day"), formatDate(event.start, QStringLiteral("yyyy-MM-dd"), posix) },
        { QStringLiteral("weekday"),
            formatDate(event.start, QStringLiteral("EEE"), QLocale(QStringLiteral("en_GB"))) },
        { QStringLiteral("start"), formatDate(event.start, QStringLiteral("HH:mm"), posix) },
        { QStringLiteral("end"), formatDate(event.end, QStringLiteral("HH:mm"), posix) },
        { QStringLiteral("title"), event.title }, { QStringLiteral("room"), event.locationText() },
        { QStringLiteral("duration"), event.durationText() } };
    if (event.courseNumber)
        out.insert(QStringLiteral("course"), *event.courseNumber);
    if (const auto label = typeLabel(event))
        out.insert(QStringLiteral("type"), *label);
    return out;
}

// The switch has no default, so a compiler can warn when a new kind is added without a name. These
// strings are part of the output that callers parse.
QString stateName(ScheduleTimeState::Kind kind)
{
    switch (kind) {
    case ScheduleTimeState::Kind::inProgress:
        return QStringLiteral("inProgress");
    case ScheduleTimeState::Kind::next:
        return QStringLiteral("next");
    case ScheduleTimeState::Kind::later:
        return QStringLiteral("later");
    case ScheduleTimeState::Kind::past:
        return QStringLiteral("past");
    }
    return {};
}

/// The week's lectures, loaded fresh; nothing when the week failed (the model's error says why).
std::optional<QList<ScheduleEventDTO>> weekEvents(ScheduleWeekModel &model, const QDateTime &weekStart)
{
    waitForTask(model.loadWeek(weekStart, true));
    // Success is read from the week's presence in the model, not from its having lectures: an
    // empty week gives an empty list, a failed one gives nothing. The lookup is by exact start, so
    // callers pass a value from startOfWeek or whole weeks after it.
    if (!model.eventsByWeek().contains(weekStart))
        return std::nullopt;
    QList<ScheduleEventDTO> events;
    for (const QDateTime &day : weekDays(weekStart))
        events += model.eventsOn(day);
    // Offsets 5 and 6 add the sixth and seventh day after those from weekDays. If weekDays ever
    // covered them too, their lectures would be listed twice.
    for (int extra = 5; extra < 7; ++extra)
        events += model.eventsOn(addingDays(extra, weekStart));
    return events;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({ QStringLiteral("api"), QStringLiteral("Server base URL."), QStringLiteral("url") });
    parser.addOption({ QStringLiteral("user"), QStringLiteral("User name."), QStringLiteral("name") });
    parser.addOption({ QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("password") });
    parser.addOption(
        { QStringLiteral("now"), QStringLiteral("The current time for states."), QStringLiteral("time") });
    parser.addOption(
        { QStringLiteral("or-next"), QStringLiteral("week: the first week with lectures from DATE on.") });
    parser.addPositionalArgument(
        QStringLiteral("command"), QStringLiteral("The operation and its arguments."));
    // parse only reports an error, whereas process would print its own message and exit, bypassing
    // usage and its exit code 2.
    if (!parser.parse(app.arguments()))
        return usage(parser.errorText());
    const QStringList args = parser.positionalArguments();
    if (!parser.isSet(QStringLiteral("api")) || !parser.isSet(QStringLiteral("user")) || args.isEmpty())
        return usage(QStringLiteral("--api, --user and a command are needed"));
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    // The exact number of arguments for each command. "add" is missing because it takes one or
    // more and is checked on its own below.
    const QHash<QString, int> arity { { QStringLiteral("week"), 1 }, { QStringLiteral("courses"), 0 },
        { QStringLiteral("search"), 1 }, { QStringLiteral("remove"), 1 }, { QStringLiteral("import"), 1 },
        { QStringLiteral("demo"), 1 }, { QStringLiteral("states"), 1 } };
    // The contains test has to come first: value gives 0 for an unknown key, so an unknown command
    // without arguments would otherwise pass as valid.
    if (command == u"add" ? rest.isEmpty()
                          : (!arity.contains(command) || rest.size() != arity.value(command)))
        return usage(QStringLiteral("unknown command or wrong arguments: ") + args.join(u' '));
    // Checked here because the demo branch below compares with "on" alone and would take any other
    // word as off.
    if (command == u"demo" && rest.first() != u"on" && rest.first() != u"off")
        return usage(QStringLiteral("demo takes on or off"));
    std::optional<QDateTime> day;
    if (command == u"week" || command == u"states") {
        day = dayArgument(rest.first());
        if (!day)
            return usage(QStringLiteral("not a day (yyyy-MM-dd or today): ") + rest.first());
    }
    // Needs the parsed day, since a plain HH:mm borrows its date from it. The day is set at this
    // point because an invalid one has already returned.
    std::optional<QDateTime> now;
    if (command == u"states") {
        now = nowArgument(parser.value(QStringLiteral("now")), *day);
        if (!now)
            return usage(QStringLiteral("states needs --now HH:mm or an ISO date-time"));
    }

    AppConfig config;
    config.baseURL = QUrl(parser.value(QStringLiteral("api")));
    APIClient api(config);
    const auto env = QProcessEnvironment::systemEnvironment();
    QString password = parser.value(QStringLiteral("password"));
    // An omitted and an empty --password both fall through to the environment. The built-in demo
    // password applies only when the variable is not set at all.
    if (password.isEmpty())
        password = env.value(QStringLiteral("QVN_DEMO_PASSWORD"), QString::fromLatin1(dev::kDemoPassword));
    try {
        waitForTask(PasswordSignIn::signIn(api, parser.value(QStringLiteral("user")), password));
        // Search sits inside the try because it calls the client itself, whose errors arrive as
        // exceptions. No match prints nothing and still exits 0.
        if (command == u"search") {
            for (const CourseDTO &course : waitForTask(api.searchCourses(rest.first())))
                printLine(courseJson(course));
            return 0;
        }
    } catch (const std::exception &error) {
        return fail(userText(error));
    }

    AppSettings settings;
    SystemClock clock;
    // Created after sign-in, on the client that signed in. Being declared last, it is destroyed
    // before the client, settings and clock it was given.
    ScheduleWeekModel model(api, settings, clock);
    if (command == u"courses") {
        waitForTask(model.loadMyCourses());
        if (model.error())
            return fail(*model.error());
        for (const CourseDTO &course : model.myCourses())
            printLine(courseJson(course));
    } else if (command == u"add") {
        if (!waitForTask(model.addCourses(rest)))
            return fail(model.errorText());
        // Reached only when the whole call succeeded, so a failed add prints none of the numbers.
        // The lines repeat the arguments as typed.
        for (const QString &number : rest)
            printLine({ { QStringLiteral("added"), number } });
    } else if (command == u"remove") {
        waitForTask(model.removeCourse(rest.first()));
        if (model.error())
            return fail(*model.error());
        printLine({ { QStringLiteral("removed"), rest.first() } });
    } else if (command == u"import") {
        QFile file(rest.first());
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read ") + rest.first());
        if (!waitForTask(model.importICS(file.readAll(), QFileInfo(rest.first()).fileName())))
            return fail(model.errorText());
        // Prints the model's course list as it stands after the import.
        for (const CourseDTO &course : model.myCourses())
            printLine(courseJson(course));
    } else if (command == u"demo") {
        waitForTask(model.setDemo(rest.first() == u"on"));
        // Prints the state the model reports afterwards, not the word that was passed in.
        printLine({ { QStringLiteral("demo"), model.demoActive() } });
    } else if (command == u"week") {
        QDateTime weekStart = startOfWeek(*day);
        // The limit counts the starting week, so --or-next looks at that week and at most 29 after
        // it.
        const int tries = parser.isSet(QStringLiteral("or-next")) ? kMaxWeeksAhead : 1;
        for (int i = 0; i < tries; ++i, weekStart = addingWeeks(1, weekStart)) {
            const auto events = weekEvents(model, weekStart);
            // A week that fails to load ends the search; skipping it could present a later week as
            // the first one with lectures.
            if (!events)
                return fail(model.errorText());
            // An empty week is skipped unless it is the last try. Without --or-next tries is 1, so
            // 0 + 1 < 1 is false and the empty week is printed with a count of 0. With it, the
            // 30th week is printed even when empty.
            if (events->isEmpty() && i + 1 < tries)
                continue;
            printLine({ { QStringLiteral("week"),
                            formatDate(weekStart, QStringLiteral("yyyy-MM-dd"),
                                QLocale(QStringLiteral("en_US_POSIX"))) },
                { QStringLiteral("lectures"), int(events->size()) } });
            for (const ScheduleEventDTO &event : *events)
                printLine(eventJson(event));
            break;
        }
    } else if (command == u"states") {
        // Lectures are loaded by the week, so the whole week is fetched although only one day of
        // it is printed.
        if (!weekEvents(model, startOfWeek(*day)))
            return fail(model.errorText());
        const QList<ScheduleEventDTO> events = model.eventsOn(*day);
        const auto states = timeStates(events, now);
        for (const ScheduleEventDTO &event : events) {
            // States are looked up by event id; a lecture without an entry is shown as later.
            const ScheduleTimeState state = states.value(event.id(), ScheduleTimeState::laterState());
            QJsonObject line = eventJson(event);
            line.insert(QStringLiteral("state"), stateName(state.kind));
            // These fields describe a running lecture, so other states omit them. For 08:15 to
            // 10:00 at 09:00, minutes_left is 60 and left_text is "1 h".
            if (state.kind == ScheduleTimeState::Kind::inProgress) {
                line.insert(QStringLiteral("progress"), state.progress);
                line.insert(QStringLiteral("minutes_left"), state.minutesLeft);
                line.insert(QStringLiteral("left_text"), shortDurationText(state.minutesLeft));
            }
            if (state.minutesUntil)
                line.insert(QStringLiteral("minutes_until"), *state.minutesUntil);
            printLine(line);
        }
    }
    return 0;
}
