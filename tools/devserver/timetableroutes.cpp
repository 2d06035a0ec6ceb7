// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devtimetable.h"

#include <QJsonDocument>

namespace qvn::dev {

namespace {

// Registers the timetable routes and turns the answers of one shared DevTimetable into HTTP
// responses. Signed-in requests pass through a common wrapper that may answer with an injected
// failure, otherwise runs the handler and then sets how long the response is held. The calendar
// import first cuts the uploaded file out of its multipart form. With admin set, two public
// control routes change the faults and release held responses; they act on the same timetable and
// server as the user-facing routes.
DevResponse timetableAnswer(const DevTimetable::Answer &a)
{
    DevResponse response;
    response.status = a.status;
    response.body = a.body.isArray() ? QJsonDocument(a.body.toArray()).toJson(QJsonDocument::Compact)
                                     : QJsonDocument(a.body.toObject()).toJson(QJsonDocument::Compact);
    return response;
}

// The data counts only while error is empty; an empty file is valid and leaves both fields empty.
struct FilePart
{
    QByteArray data;
    QString error; ///< not empty: the body is not a form with one "file" part
};

/// The one part named "file" of a multipart/form-data body.
FilePart namedFilePart(const DevRequest &request)
{
    const QByteArray type = request.header("content-type");
    const qsizetype at = type.indexOf("boundary=");
    // Lower-casing applies to a copy, so the media type matches in any case while the boundary
    // keeps the case it was sent in, as it must to match the body.
    if (!type.trimmed().toLower().startsWith("multipart/form-data") || at < 0)
        return { {}, QStringLiteral("Send the calendar as multipart/form-data.") };
    QByteArray boundary = type.mid(at + 9);
    if (const qsizetype semicolon = boundary.indexOf(';'); semicolon >= 0)
        boundary.truncate(semicolon);
    boundary = boundary.trimmed();
    // A header ending in boundary="ab"; charset=x has been cut to "ab" with its quotes, and
    // becomes ab here. The size test keeps a lone quote mark from counting as both the opening and
    // the closing one.
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    // An empty boundary would leave "--" as the delimiter, which ordinary file content can
    // contain.
    if (boundary.isEmpty())
        return { {}, QStringLiteral("The form has no boundary.") };
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = request.body;
    std::optional<QByteArray> file;
    int fileParts = 0;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        qsizetype start = pos + delimiter.size();
        if (body.mid(start, 2) == "--")
            break; // the closing delimiter
        if (body.mid(start, 2) == "\r\n")
            start += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", start);
        if (headersEnd < 0)
            break;
        // The line break before a delimiter belongs to the delimiter, so searching for both
        // together keeps it out of the file's data. A part with no delimiter after it is cut short
        // and is not taken.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            break;
        const QByteArray headers = body.mid(start, headersEnd - start).toLower();
        if (headers.contains("name=\"file\"")) {
            ++fileParts;
            // With headersEnd at 50 and next at 80, the data starts at 54, after the four bytes of
            // the blank line, and is 26 bytes long.
            file = body.mid(headersEnd + 4, next - headersEnd - 4);
        }
        // Skips the line break, so pos stands on the delimiter's dashes again as the loop expects.
        pos = next + 2;
    }
    // A second "file" part is refused, not silently preferred over the first.
    if (fileParts != 1 || !file)
        return { {}, QStringLiteral("The form must hold exactly one \"file\" part.") };
    return { *file, {} };
}

} // namespace

void addTimetableRoutes(DevRouter &router, DevServer &server, bool admin)
{
    using Access = DevRouter::Access;
    auto *timetable = new DevTimetable(&server);

    // Every timetable route: a status switch first, then the handler, then a hold.
    const auto route = [&router, timetable](const QByteArray &method, const QString &pattern,
                           std::function<DevTimetable::Answer(DevRequest &)> handle,
                           DevRouter::Body body = DevRouter::Body::Json) {
        // Captures by value because the handler runs long after this registration call; the router
        // is needed only while registering.
        router.add(method, pattern, Access::SignedIn, body, [timetable, method, handle](DevRequest &request) {
            // An injected failure returns before the handler runs, so the request does not reach
            // the timetable's data and the answer gets no hold.
            if (const auto status = timetable->faultStatus(method, request.path))
                return DevResponse::error(*status, QStringLiteral("Injected timetable failure."));
            DevResponse response = timetableAnswer(handle(request));
            // Set after the handler, so a change to the timetable has already happened while its
            // response waits. Routes without a "from" parameter pass an empty string.
            response.holdMs
                = timetable->holdFor(request.path, request.query.queryItemValue(QStringLiteral("from")));
            return response;
        });
    };

    route("GET", QStringLiteral("/api/courses/search"), [timetable](DevRequest &request) {
        // Full decoding turns %25 into a plain percent sign, which the default decoding would
        // leave encoded.
        return timetable->search(request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded));
    });
    route("GET", QStringLiteral("/api/me/courses"),
        [timetable](DevRequest &request) { return timetable->followed(request.userId); });
    route("POST", QStringLiteral("/api/me/courses"), [timetable](DevRequest &request) {
        // A course number sent as a JSON number instead of a string also reads as empty and gets
        // the 400.
        const QString number = request.jsonBody().value(QStringLiteral("course_number")).toString();
        if (number.isEmpty())
            return DevTimetable::Answer { 400,
                QJsonObject {
                    { QStringLiteral("detail"), QStringLiteral("\"course_number\" is missing.") } } };
        return timetable->follow(request.userId, number);
    });
    route("DELETE", QStringLiteral("/api/me/courses/{number}"), [timetable](DevRequest &request) {
        return timetable->unfollow(request.userId, request.args.value(QStringLiteral("number")));
    });
    route("GET", QStringLiteral("/api/me/schedule"), [timetable](DevRequest &request) {
        return timetable->schedule(request.userId, request.query.queryItemValue(QStringLiteral("from")),
            request.query.queryItemValue(QStringLiteral("to")));
    });
    const auto importCalendar = [timetable](DevRequest &request) {
        const auto error = [](int status, const QString &text) {
            return DevTimetable::Answer { status, QJsonObject { { QStringLiteral("detail"), text } } };
        };
        // Room for the form's own lines around a file of the largest size.
        if (request.body.size() > DevTimetable::kMaxCalendarBytes + 16 * 1024)
            return error(413, QStringLiteral("Calendar files may be at most 2 MB."));
        const FilePart part = namedFilePart(request);
        if (!part.error.isEmpty())
            return error(400, part.error);
        // A file one byte over the limit can pass the check on the whole body, thanks to its 16 KB
        // allowance, so the file's own size is checked again.
        if (part.data.size() > DevTimetable::kMaxCalendarBytes)
            return error(413, QStringLiteral("Calendar files may be at most 2 MB."));
        return timetable->importCalendar(request.userId, part.data);
    };
    route("POST", QStringLiteral("/api/me/courses/ics"), importCalendar, DevRouter::Body::Multipart);

    if (!admin)
        return;
    router.add("POST", QStringLiteral("/__dev/timetable"), Access::Public, [timetable](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        // Reset comes first, so faults sent in the same body are set on the timetable after it was
        // reset.
        if (body.value(QStringLiteral("reset")).toBool())
            timetable->reset();
        timetable->setFaults(DevTimetableFaults::fromJson(body));
        return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
    });
    router.add(
        "POST", QStringLiteral("/__dev/timetable/release"), Access::Public, [&server](DevRequest &request) {
            // A missing or non-integer count is passed on as -1, which stays distinct from an
            // explicit 0.
            const int sent = server.releaseHeld(request.jsonBody().value(QStringLiteral("count")).toInt(-1));
            return DevResponse::json(QJsonObject { { QStringLiteral("released"), sent } });
        });
}

} // namespace qvn::dev
