// SPDX-License-Identifier: MIT
// The script runner of qvn-lunch. Each line of the file is a JSON array naming one step:
//
//   ["start", "GROUP" | "solo"]      ["swipe", "like" | "nope", "DISH"?]  (no dish: the top card)
//   ["filter", "vegetarian" | "vegan" | "price"]   ["clear"]   ["finish"]   ["decide"]
//   ["newround"]   ["restart"]   ["destination", "CANTEEN"]   ["refresh"]   ["wait", SECONDS]
//   ["publish", "RAW TEXT"]  (on the session's channel, through the dev server's admin hook)
//
// After each step (and the work it set going), one JSON line of the model's state.
#include "tools/lunch/lunchscript.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "food/foodsessionmodel.h"
#include "platform/clock/manualclock.h"
#include "platform/clock/systemclock.h"
#include "platform/feedback/recordingfeedback.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <cstdio>

namespace qvn {

namespace {

// Drives a lunch session from a script and prints what the model shows after each step. readSteps
// turns the whole file into Step values, with parseStep checking verbs and arguments, before
// anything is run. ScriptRun then builds an app around the given API client and, for each step,
// performs it, lets the model settle and prints one state line. Steps act on the same model, so
// their order matters: a publish, for one, needs a session that an earlier step started. A failing
// step ends the run, and its status becomes the result.
struct Step
{
    int line = 0;
    QString verb;
    QString word; ///< the text argument, if any
    QString dish; ///< swipe: the dish id, if given
    double seconds = 0;
};

// Turns one array into a Step, or returns nothing and puts the reason in why. The caller has
// already made sure that the array is not empty and starts with a string. The argument count is
// checked exactly, so ["clear", "x"] is refused and not run with the extra word ignored.
std::optional<Step> parseStep(const QJsonArray &array, QString *why)
{
    Step step;
    step.verb = array.at(0).toString();
    // Gives an empty string for a missing element as well as for one that is not text, so the
    // checks below need no separate type test.
    const auto text = [&array](int i) { return array.at(i).isString() ? array.at(i).toString() : QString(); };
    const qsizetype n = array.size();
    const QString &v = step.verb;
    if ((v == u"clear" || v == u"finish" || v == u"decide" || v == u"newround" || v == u"restart"
            || v == u"refresh")
        && n == 1)
        return step;
    if (v == u"start" && n == 2 && !text(1).isEmpty()) {
        step.word = text(1);
        return step;
    }
    if (v == u"swipe" && (n == 2 || n == 3) && (text(1) == u"like" || text(1) == u"nope")) {
        step.word = text(1);
        step.dish = n == 3 ? text(2) : QString();
        // An empty dish means "the top card" later on, so a given but empty or non-text id has to
        // be refused here, or it would swipe the wrong card.
        if (n == 3 && step.dish.isEmpty()) {
            *why = QStringLiteral("swipe needs a dish id text");
            return std::nullopt;
        }
        return step;
    }
    if (v == u"filter" && n == 2
        && (text(1) == u"vegetarian" || text(1) == u"vegan" || text(1) == u"price")) {
        step.word = text(1);
        return step;
    }
    // Tests the type and not the length: unlike a group for start, an empty text is accepted here
    // and passed on.
    if ((v == u"destination" || v == u"publish") && n == 2 && array.at(1).isString()) {
        step.word = text(1);
        return step;
    }
    // The upper limit also keeps the later conversion to whole milliseconds within an int: 3600 s
    // is 3,600,000 ms.
    if (v == u"wait" && n == 2 && array.at(1).isDouble()) {
        step.seconds = array.at(1).toDouble();
        if (step.seconds >= 0 && step.seconds <= 3600)
            return step;
        *why = QStringLiteral("wait needs 0 to 3600 seconds");
        return std::nullopt;
    }
    *why = QStringLiteral("not a known step");
    return std::nullopt;
}

/// Every step of the file, or the number and reason of the first bad line.
std::optional<QList<Step>> readSteps(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qvn-lunch: cannot read %s\n", qPrintable(path));
        return std::nullopt;
    }
    QList<Step> steps;
    int number = 0;
    while (!file.atEnd()) {
        // Blank lines are counted before they are skipped, so the numbers in messages and state
        // lines match those an editor shows.
        ++number;
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        // This reason stands when the line is not an array or does not start with a string;
        // parseStep replaces it when the shape is right but the step is not.
        QString why = QStringLiteral("not a JSON array with a step name");
        std::optional<Step> step;
        if (document.isArray() && !document.array().isEmpty() && document.array().at(0).isString())
            step = parseStep(document.array(), &why);
        if (!step) {
            std::fprintf(stderr, "qvn-lunch: line %d: %s\n", number, qPrintable(why));
            return std::nullopt;
        }
        step->line = number;
        steps.append(*step);
    }
    return steps;
}

// Missing text is written as null and not left out, so a reader of the output finds the same keys
// on every line.
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Works for enums known to Qt's meta-object system (Q_ENUM). The output carries names, so renaming
// an enum value changes what the script prints.
template <typename E> QString enumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

// Holds the app pieces a script needs: temporary settings, a clock, recorded haptics, the realtime
// client and the models. The constructor wires them up, and run plays the steps.
class ScriptRun
{
public:
    ScriptRun(const LunchScriptOptions &options, APIClient &api)
        : m_options(options)
        , m_api(api)
        , m_settings(m_dir.filePath(QStringLiteral("settings.ini")))
    {
        // Chosen before the realtime client and the lunch model are made, as both are handed this
        // clock and have to agree on the time.
        m_clock = options.virtualClock ? static_cast<Clock *>(&m_manualClock) : &m_systemClock;
        m_realtime
            = std::make_unique<RealtimeClient>(realtimeHooks(api), RealtimeClient::Options {}, *m_clock);
        AppServices services;
        services.fillMissingWithNull();
        m_app = std::make_unique<AppModel>(api, m_settings, *m_realtime, m_feedback, services);
        FoodSessionModel::Services lunch;
        lunch.feedback = &m_feedback;
        lunch.clock = m_clock;
        // The position is captured by value, so the function does not depend on the options
        // object. Without one it reports no location.
        lunch.currentLocation = [near = options.near]() -> std::optional<MyLocation> {
            if (!near)
                return std::nullopt;
            MyLocation here;
            here.lon = near->lon;
            here.lat = near->lat;
            return here;
        };
        m_model = std::make_unique<FoodSessionModel>(lunch);
    }

    // Returns 0 or the status of the first step that failed. That step gets no state line, so the
    // last line printed belongs to the step before it.
    int run(const QList<Step> &steps)
    {
        // Waited for before the first step, so the user's data has been asked for by the time a
        // start step passes the app model on.
        waitForTask(m_app->refreshMe());
        for (const Step &step : steps) {
            const int failed = perform(step);
            if (failed)
                return failed;
            settle();
            printState(step.line);
        }
        m_model->stopLive();
        return 0;
    }

private:
    // Returns 0 to go on, 2 when the script asks for something that is not there (a card, a
    // session), or 1 when a publish request fails. Trouble inside the model does not end the run
    // here; the state line has the model's error text.
    int perform(const Step &step)
    {
        FoodSessionModel &m = *m_model;
        const QString &v = step.verb;
        if (v == u"start") {
            // Stays empty for "solo", which is how a session without a group is asked for.
            std::optional<GroupDTO> group;
            if (step.word != u"solo")
                group = findGroup(step.word);
            waitForTask(m.start(group, *m_app));
        } else if (v == u"swipe") {
            // Without a dish the search takes the first card of the deck, since the test below is
            // then true at once; with one it looks through all pending dishes. The list is a local
            // copy, so the found card stays valid while swipe changes the model. An empty deck
            // ends in the "no such card" message.
            const QList<DishDTO> cards = step.dish.isEmpty() ? m.deck() : m.pending();
            const auto card = std::find_if(cards.cbegin(), cards.cend(),
                [&step](const DishDTO &dish) { return step.dish.isEmpty() || dish.id == step.dish; });
            if (card == cards.cend()) {
                std::fprintf(stderr, "qvn-lunch: line %d: no such card on the deck\n", step.line);
                return 2;
            }
            m.swipe(*card, step.word == u"like");
        } else if (v == u"filter") {
            // Filters can only be switched on here; the clear step takes them off again. The last
            // branch is "price", the one word left after parseStep's check.
            if (step.word == u"vegetarian")
                m.setFilterVegetarian(true);
            else if (step.word == u"vegan")
                m.setFilterVegan(true);
            else
                m.setFilterPriceCap(true);
        } else if (v == u"clear") {
            m.clearFilters();
        } else if (v == u"finish") {
            waitForTask(m.finishSwiping());
        } else if (v == u"decide") {
            waitForTask(m.decide());
        } else if (v == u"newround") {
            waitForTask(m.newRound());
        } else if (v == u"restart") {
            waitForTask(m.restart());
        } else if (v == u"destination") {
            waitForTask(m.setDestination(step.word));
        } else if (v == u"refresh") {
            waitForTask(m.refresh());
        } else if (v == u"wait") {
            wait(step.seconds);
        } else if (v == u"publish") {
            return publish(step);
        }
        return 0;
    }

    // Returns a group in every case. An id that is not in the list and a list that could not be
    // fetched both give a group with nothing but its id set.
    std::optional<GroupDTO> findGroup(const QString &id)
    {
        try {
            for (const GroupDTO &group : waitForTask(m_api.groupList())) {
                if (group.id == id)
                    return group;
            }
        } catch (const std::exception &) {
            // unknown groups are started by id alone; the server decides
        }
        GroupDTO group;
        group.id = id;
        return group;
    }

    int publish(const Step &step)
    {
        // The session is read just below to address the message, so its presence is checked first.
        if (!m_model->session()) {
            std::fprintf(stderr, "qvn-lunch: line %d: no session to publish on\n", step.line);
            return 2;
        }
        try {
            const QJsonObject raw { { "session_id", m_model->session()->id }, { "text", step.word } };
            const QJsonObject body { { "publish", raw } }; // named: coroutine arguments
            waitForTask(m_api.sendJSON("POST", QStringLiteral("/__dev/food"), body));
        } catch (const std::exception &error) {
            std::fprintf(stderr, "qvn-lunch: line %d: %s\n", step.line, qPrintable(userText(error)));
            return 1;
        }
        return 0;
    }

    // Under the virtual clock no real time passes: the clock jumps ahead and the step ends at
    // once. Otherwise events are processed for the whole span, 1.5 s being 1500 ms.
    void wait(double seconds)
    {
        if (m_options.virtualClock) {
            m_manualClock.advance(seconds);
            return;
        }
        processFor(int(seconds * 1000));
    }

    /// Lets the work a step set going (saves, refreshes, a finish after the last card, relay
    /// messages) come to rest: the model idle through a few quiet rounds, at most 10 s.
    void settle()
    {
        // Counts real time under the virtual clock too. If it runs out, the state is printed as it
        // is, and "busy" may then show work still under way.
        QDeadlineTimer limit(10'000);
        int quiet = 0;
        while (quiet < 5 && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const FoodSessionModel &m = *m_model;
            const bool idle
                = !m.isRefreshing() && !m.isSavingSwipes() && m.busy() == FoodSessionModel::Busy::none;
            // The quiet rounds must follow one another: a single busy round puts the count back to
            // 0. One idle look is not enough, as an event still queued may start new work.
            quiet = idle ? quiet + 1 : 0;
            // processEvents returns at once when nothing is queued, so a busy model would make
            // this loop spin without the extra 20 ms.
            if (!idle)
                processFor(20);
        }
    }

    // Describes one recommended place as the model sees it. Whatever the model cannot resolve
    // (canteen, dish, walk, hours) becomes null, and the walk is worked out from the same position
    // the model was given.
    QJsonObject option(const RecommendationOptionDTO &option) const
    {
        const FoodSessionModel &m = *m_model;
        const auto canteen = m.canteen(option);
        const auto dish = m.dish(option);
        std::optional<MyLocation> here;
        if (m_options.near) {
            here.emplace();
            here->lon = m_options.near->lon;
            here->lat = m_options.near->lat;
        }
        const auto walk = m.walk(option, here);
        return { { "canteen", canteen ? QJsonValue(canteen->id) : QJsonValue(QJsonValue::Null) },
            { "dish", dish ? QJsonValue(dish->id) : QJsonValue(QJsonValue::Null) },
            { "walkText",
                walk ? QJsonValue(walkText(walk->metres, walk->seconds)) : QJsonValue(QJsonValue::Null) },
            { "hoursText", optionalText(m.hoursText(option)) } };
    }

    void printState(int line)
    {
        const FoodSessionModel &m = *m_model;
        QJsonArray deck;
        for (const DishDTO &dish : m.deck())
            deck.append(dish.id);
        QJsonValue top(QJsonValue::Null);
        QJsonArray runnerUps;
        // There may be no session yet, or one without a recommendation; "top" is then null and
        // "runnerUps" an empty list.
        if (m.session() && m.session()->recommendation) {
            if (m.session()->recommendation->top)
                top = option(*m.session()->recommendation->top);
            for (const RecommendationOptionDTO &each : m.session()->recommendation->runnerUps)
                runnerUps.append(option(each));
        }
        const QJsonObject state { { "line", line }, { "phase", enumName(m.phase()) },
            { "status", m.session() ? QJsonValue(m.session()->status) : QJsonValue(QJsonValue::Null) },
            { "progressText", m.progressText() }, { "deck", deck }, { "eligibleCount", m.eligibleCount() },
            { "error", optionalText(m.error()) }, { "busy", enumName(m.busy()) },
            { "startFailed", m.startFailed() }, { "celebrate", m.celebrate() }, { "top", top },
            { "runnerUps", runnerUps }, { "haptics", QJsonArray::fromStringList(m_feedback.log()) } };
        // Cleared after it was copied into the state, so each line lists only the haptics since
        // the line before.
        m_feedback.clear();
        std::fputs(QJsonDocument(state).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
        // A pipe is buffered in blocks, so without the flush a program reading along would get the
        // states late.
        std::fflush(stdout);
    }

    // Kept by reference, like the API client below: both must outlive the run.
    const LunchScriptOptions &m_options;
    APIClient &m_api;
    // Declared before the settings, which are built from a path inside it. Members are destroyed
    // in reverse order, so the directory goes after them.
    QTemporaryDir m_dir;
    AppSettings m_settings;
    ManualClock m_manualClock;
    SystemClock m_systemClock;
    Clock *m_clock = nullptr;
    RecordingFeedback m_feedback;
    // These three come last so that they are destroyed first, the lunch model before the others,
    // while the clocks, feedback and settings they were given still exist.
    std::unique_ptr<RealtimeClient> m_realtime;
    std::unique_ptr<AppModel> m_app;
    std::unique_ptr<FoodSessionModel> m_model;
};

} // namespace

// Returns the exit status. The script is read before signIn is called, so a bad file ends with 2
// and no sign-in; signIn comes before ScriptRun, whose first request is for the user's own data.
int runLunchScript(const LunchScriptOptions &options, APIClient &api, const std::function<void()> &signIn)
{
    const std::optional<QList<Step>> steps = readSteps(options.file);
    if (!steps)
        return 2;
    signIn();
    ScriptRun run(options, api);
    return run.run(*steps);
}

} // namespace qvn
