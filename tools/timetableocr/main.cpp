// SPDX-License-Identifier: MIT
// qvn-timetable-ocr (--image PNG [--orientation N] | --lines JSON) [--words W,…]
//                   [--lookup --api URL --user NAME [--password PW]]
// Prints the reading of a timetable screenshot as JSON: entries, loose course numbers, counts
// and the summary (or the hint for an empty reading); with --lookup also the review sheet's
// rows, each course looked up in the server's catalogue (only search texts are sent).
// Unreadable input or a failed sign-in: the reason on stderr, exit 1; usage errors exit 2.
#include "core/apiclient.h"
#include "core/waitfortask.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "platform/textrecognition/tesseracttextrecognizer.h"
#include "sharing/passwordsignin.h"
#include "timetable/engine/timetablereadingtexts.h"
#include "timetable/schedulereviewmodel.h"
#include "timetable/timetableocrreader.h"
#include "tools/devserver/devdemoaccount.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using namespace qvn;
using namespace qvn::timetable;

namespace {

// Turns a timetable picture, or a fixture of text lines, into a reading and prints it as one
// indented JSON document. After the option checks, main gets the reading from one of two
// recognizers and readingJson converts it. With --lookup, lookUp signs in, lets the review model
// search the catalogue and adds its rows to the same object. The in-memory keychain has to be
// installed before that sign-in. Output is written once at the very end, so a failure at any step
// leaves stdout empty.
QJsonValue optional(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

// Every key is written for every entry, with null for a part that was not read, so a consumer can
// rely on a fixed shape.
QJsonObject entryJson(const TimetableOCR::Entry &entry)
{
    QJsonObject o { { QStringLiteral("room"), optional(entry.room) },
        { QStringLiteral("title"), optional(entry.title) }, { QStringLiteral("kind"), optional(entry.kind) },
        { QStringLiteral("lecturer"), optional(entry.lecturer) },
        { QStringLiteral("courseNumber"), optional(entry.courseNumber) },
        { QStringLiteral("slot"), optional(TimetableOCR::slotLabel(entry)) },
        { QStringLiteral("confidence"), entry.confidence },
        { QStringLiteral("lineCount"), entry.lineCount } };
    // The weekday and the hour are converted by hand because the helper for missing values takes
    // strings only.
    o.insert(QStringLiteral("weekday"), entry.weekday ? QJsonValue(*entry.weekday) : QJsonValue());
    o.insert(QStringLiteral("hour"), entry.hourRow ? QJsonValue(*entry.hourRow) : QJsonValue());
    return o;
}

// The portal name is used only in the hint, so it has no effect on a reading that found something.
QJsonObject readingJson(const TimetableOCR::Reading &reading, const QString &portal)
{
    QJsonArray entries;
    for (const TimetableOCR::Entry &entry : reading.entries)
        entries.append(entryJson(entry));
    QJsonObject o { { QStringLiteral("entries"), entries },
        { QStringLiteral("looseCourseNumbers"), QJsonArray::fromStringList(reading.looseCourseNumbers) },
        { QStringLiteral("linesRead"), reading.linesRead },
        { QStringLiteral("weekdayColumns"), reading.weekdayColumns },
        { QStringLiteral("hourLabels"), reading.hourLabels } };
    // A reading counts as empty only when it has neither entries nor loose course numbers; loose
    // numbers alone still get a summary. The result holds either a hint or a summary, not both,
    // and the counts tell the hint how far the reading got.
    if (reading.entries.isEmpty() && reading.looseCourseNumbers.isEmpty())
        o.insert(QStringLiteral("hint"),
            TimetableOCR::emptyHint(reading.linesRead, reading.weekdayColumns, reading.hourLabels, portal));
    else
        o.insert(QStringLiteral("summary"), TimetableOCR::summary(reading));
    return o;
}

QJsonArray rowsJson(const QList<ScheduleReviewRow> &rows)
{
    QJsonArray out;
    for (const ScheduleReviewRow &row : rows) {
        QJsonObject o { { QStringLiteral("id"), row.id },
            { QStringLiteral("readTitle"), optional(row.readTitle) },
            { QStringLiteral("readNumber"), optional(row.readNumber) },
            { QStringLiteral("lecturer"), optional(row.lecturer) },
            { QStringLiteral("slots"), QJsonArray::fromStringList(row.slotTexts) },
            { QStringLiteral("checked"), row.checked } };
        // Unlike the null fields above, the course key is absent when the row has no course.
        if (row.course)
            o.insert(QStringLiteral("course"),
                QJsonObject { { QStringLiteral("number"), row.course->number },
                    { QStringLiteral("title"), row.course->title } });
        out.append(o);
    }
    return out;
}

/// The review rows of a reading against a server's catalogue; nothing when sign-in fails.
std::optional<QJsonArray> lookUp(const TimetableOCR::Reading &reading, const QString &baseURL,
    const QString &user, const QString &password, const QString &portal)
{
    AppConfig config;
    config.baseURL = QUrl(baseURL);
    APIClient api(config);
    // The try covers the sign-in alone. Its message is printed here, so the caller only has to
    // return the exit code.
    try {
        waitForTask(PasswordSignIn::signIn(api, user, password));
    } catch (const std::exception &error) {
        fprintf(stderr, "qvn-timetable-ocr: sign-in failed: %s\n", error.what());
        return std::nullopt;
    }
    APIClient *client = &api;
    // The search callback reaches the client through a pointer, which stays valid because the
    // client is declared earlier and outlives the review model. The second callback does nothing
    // and yields false, so no change is made through it.
    ScheduleReviewModel review(
        reading, [client](QString q) { return client->searchCourses(std::move(q)); },
        [](QStringList) -> QCoro::Task<bool> { co_return false; }, portal);
    // The rows are read only after this task has finished.
    waitForTask(review.loadRows());
    return rowsJson(review.rows());
}

// The caller chooses the code: 2 for a wrong call, 1 for input that cannot be read.
int fail(const QString &reason, int code)
{
    fprintf(stderr, "qvn-timetable-ocr: %s\n", qPrintable(reason));
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to run before QGuiApplication is constructed, because that is when Qt picks its platform
    // plugin. The offscreen plugin lets the tool run without a display; a platform already set in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reads a timetable screenshot on this machine."));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("image"), QStringLiteral("The screenshot (PNG, JPEG)."), QStringLiteral("file") });
    parser.addOption({ QStringLiteral("orientation"),
        QStringLiteral("Orientation code 1-8 (default: the file's)."), QStringLiteral("n") });
    parser.addOption({ QStringLiteral("lines"), QStringLiteral("A line fixture (JSON) instead of an image."),
        QStringLiteral("file") });
    parser.addOption({ QStringLiteral("words"), QStringLiteral("Building codes, comma-separated."),
        QStringLiteral("list") });
    parser.addOption({ QStringLiteral("lookup"), QStringLiteral("Look the courses up in the catalogue.") });
    parser.addOption(
        { QStringLiteral("api"), QStringLiteral("Server base URL (with --lookup)."), QStringLiteral("url") });
    parser.addOption(
        { QStringLiteral("user"), QStringLiteral("User name (with --lookup)."), QStringLiteral("name") });
    parser.addOption({ QStringLiteral("password"), QStringLiteral("Password (with --lookup)."),
        QStringLiteral("password") });
    parser.addOption({ QStringLiteral("portal"), QStringLiteral("The student portal's name for hints."),
        QStringLiteral("name"), QStringLiteral("student portal") });
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText(), 2);
    // parse does not act on --help by itself, so it is handled here, ahead of the checks that
    // would reject a call with no input.
    if (parser.isSet(QStringLiteral("help"))) {
        fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const bool image = parser.isSet(QStringLiteral("image"));
    const bool lines = parser.isSet(QStringLiteral("lines"));
    // Equal flags mean that both or neither were given, so one comparison catches the two wrong
    // cases.
    if (image == lines)
        return fail(QStringLiteral("give exactly one of --image and --lines"), 2);
    const bool lookup = parser.isSet(QStringLiteral("lookup"));
    if (lookup && (!parser.isSet(QStringLiteral("api")) || !parser.isSet(QStringLiteral("user"))))
        return fail(QStringLiteral("--lookup needs --api and --user"), 2);
    bool orientationOk = true;
    const int orientation = parser.value(QStringLiteral("orientation")).toInt(&orientationOk);
    // Without the option the value is empty and toInt reports failure, so the range is checked
    // only when the option is set. The resulting 0 is then never used, as the branch below tests
    // the option again.
    if (parser.isSet(QStringLiteral("orientation")) && (!orientationOk || orientation < 1 || orientation > 8))
        return fail(QStringLiteral("--orientation takes 1 to 8"), 2);
    // Empty parts are dropped, so "HG,,ML" gives two codes and a missing option gives an empty
    // list.
    const QStringList words = TimetableOCR::customWords(
        parser.value(QStringLiteral("words")).split(u',', Qt::SkipEmptyParts), {});

    std::optional<TimetableOCR::Reading> reading;
    if (lines) {
        auto recognizer = FixtureTextRecognizer::fromFile(parser.value(QStringLiteral("lines")));
        if (!recognizer)
            return fail(
                QStringLiteral("%1 is no line fixture").arg(parser.value(QStringLiteral("lines"))), 1);
        // The recognizer is moved out of the optional into shared ownership for the reader; the
        // optional's content must not be used after this.
        auto shared = std::make_shared<FixtureTextRecognizer>(std::move(*recognizer));
        // The text lines come from the fixture, so a one-pixel image and orientation 1 merely fill
        // the arguments.
        reading = waitForTask(TimetableOCR::read(shared, QImage(1, 1, QImage::Format_RGB32), 1, words));
    } else {
        QFile file(parser.value(QStringLiteral("image")));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(file.fileName()), 1);
        auto recognizer = std::make_shared<TesseractTextRecognizer>();
        // A given code replaces the file's own, so the picture is decoded here and passed on with
        // that number. Otherwise the raw bytes are passed, which still carry any orientation
        // stored in the file.
        if (parser.isSet(QStringLiteral("orientation"))) {
            QImage decoded;
            if (!decoded.loadFromData(file.readAll()))
                return fail(QStringLiteral("%1 is no image").arg(file.fileName()), 1);
            reading = waitForTask(readScreenshot(recognizer, decoded, orientation, words));
        } else {
            reading = waitForTask(readScreenshot(recognizer, file.readAll(), words));
        }
        // An empty result does not say which cause applied, so the message names both.
        if (!reading)
            return fail(
                QStringLiteral("%1 is no image, or larger than 40 megapixels").arg(file.fileName()), 1);
    }
    QJsonObject out = readingJson(*reading, parser.value(QStringLiteral("portal")));
    if (lookup) {
        // The token stays in memory: a command-line run should not touch the desktop keyring.
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        // A --password that is present is used as given, even when empty. The variable is
        // consulted only without the option, and the demo password only when the variable is
        // unset.
        const QString password = parser.isSet(QStringLiteral("password"))
            ? parser.value(QStringLiteral("password"))
            : qEnvironmentVariable("QVN_DEMO_PASSWORD", QString::fromLatin1(dev::kDemoPassword));
        const std::optional<QJsonArray> rows = lookUp(*reading, parser.value(QStringLiteral("api")),
            parser.value(QStringLiteral("user")), password, parser.value(QStringLiteral("portal")));
        // lookUp has already printed the reason. The reading is dropped too, so a caller never
        // gets a document without the rows it asked for.
        if (!rows)
            return 1;
        out.insert(QStringLiteral("rows"), *rows);
    }
    fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}
