// SPDX-License-Identifier: MIT
#include "motion/engine/motionrecordingreader.h"
#include "tools/devserver/devroutes.h"

#include <QJsonArray>
#include <QMutex>
#include <memory>
#include <zlib.h>

namespace qvn::dev {

namespace {

/// What the server accepts, sent or unpacked.
constexpr qint64 kMaxBytes = MotionRecordingReader::kMaxBytes;

/// One stored recording, with the headers it came with.
struct StoredRecording
{
    // The trimmed X-Recording-Id header, unique within the store because receive() looks it up
    // before appending.
    QString id;
    QString userId;
    // The unpacked recording, not the gzip body that was sent.
    QByteArray bytes;
    MotionRecordingSummary summary;
    QJsonObject sentHeaders;
};

/// The recordings received since the server started, in arrival order. Any thread.
struct MotionStore
{
    // Guards `recordings`. The struct does not lock by itself: receive() and list() take the mutex
    // before they touch the list.
    QMutex mutex;
    QList<StoredRecording> recordings;

    // The caller must hold the mutex, and keep it as long as it uses the pointer, since an append
    // may move the elements.
    [[nodiscard]] const StoredRecording *find(const QString &id) const
    {
        for (const StoredRecording &recording : recordings) {
            if (recording.id == id)
                return &recording;
        }
        return nullptr;
    }
};

// Broken covers a failed inflate set-up, damaged data, input that ends early and bytes left over
// after the member.
enum class Gunzip { Ok, Broken, TooLarge };

/// One gzip member unpacked, stopping as soon as the output passes `cap`, so a small body
/// cannot unfold into gigabytes.
Gunzip gunzipWithin(const QByteArray &member, qint64 cap, QByteArray &out)
{
    z_stream stream {};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer, so a bare zlib or
    // deflate stream ends as Broken.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return Gunzip::Broken;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(member.constData()));
    // zlib counts its input in a 32-bit field; receive() has already refused bodies above
    // kMaxBytes before this narrowing.
    stream.avail_in = uInt(member.size());
    char chunk[64 * 1024];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        // Checked after each chunk, so `out` overshoots the cap by at most one chunk of 65536
        // bytes. Output of exactly `cap` bytes is still accepted.
        if (out.size() > cap) {
            inflateEnd(&stream);
            return Gunzip::TooLarge;
        }
        // A full chunk is no sign of the end: with no input left and avail_out at 0, zlib may
        // still hold output, so the loop runs once more. Only spare room in the chunk proves that
        // the input ran dry.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break; // input ended inside the member
    }
    // Reaching the end of the stream is not enough: leftover input, such as a second gzip member
    // appended to the first, makes the body Broken too.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole ? Gunzip::Ok : Gunzip::Broken;
}

// The listing's view of a recording: "bytes" is the unpacked size and "lines" counts the lines per
// type, while the content itself is left to list() with an id.
QJsonObject describe(const StoredRecording &recording)
{
    QJsonObject lines;
    for (auto it = recording.summary.linesPerType.cbegin(); it != recording.summary.linesPerType.cend(); ++it)
        lines.insert(it.key(), it.value());
    return {
        { QStringLiteral("id"), recording.id },
        { QStringLiteral("user_id"), recording.userId },
        { QStringLiteral("bytes"), double(recording.bytes.size()) },
        { QStringLiteral("lines"), lines },
        { QStringLiteral("footer"), recording.summary.footer },
        { QStringLiteral("headers"), recording.sentHeaders },
    };
}

// Checks run from cheap to costly: headers, sent size, unpacking, then parsing. All of that
// happens before the lock, so a large upload does not hold up other requests while it is unpacked.
DevResponse receive(MotionStore &store, DevRequest &request)
{
    const QByteArray id = request.header("x-recording-id").trimmed();
    if (id.isEmpty())
        return DevResponse::error(400, QStringLiteral("X-Recording-Id is missing"));
    if (request.header("content-encoding").trimmed().toLower() != "gzip")
        return DevResponse::error(
            400, QStringLiteral("The recording must be sent with Content-Encoding: gzip"));
    // Limits the body as sent; the same limit is applied again to the unpacked bytes, since a
    // small body can grow far beyond it.
    if (request.body.size() > kMaxBytes)
        return DevResponse::error(413, QStringLiteral("The recording is larger than 64 MB"));
    QByteArray bytes;
    switch (gunzipWithin(request.body, kMaxBytes, bytes)) {
    case Gunzip::Ok:
        break;
    case Gunzip::TooLarge:
        return DevResponse::error(413, QStringLiteral("The recording is larger than 64 MB"));
    case Gunzip::Broken:
        return DevResponse::error(400, QStringLiteral("The body is not one whole gzip member"));
    }
    QString error;
    // Parsing doubles as validation: bytes without a summary are refused with the reader's own
    // reason and never reach the store.
    const auto summary = MotionRecordingReader::read(bytes, &error);
    if (!summary)
        return DevResponse::error(400, QStringLiteral("Not a qvn-motion/1 recording: ") + error);
    // Held from the look-up to the append. If it were released in between, two uploads with one id
    // could both find it free and both be stored.
    const QMutexLocker lock(&store.mutex);
    const QString key = QString::fromUtf8(id);
    // Sending the same id again is no error: the first recording stays, and the answer is 200 with
    // "stored" false instead of 201. The repeated body has still had to pass the checks above.
    if (store.find(key))
        return DevResponse::json(
            QJsonObject { { QStringLiteral("id"), key }, { QStringLiteral("stored"), false } }, 200);
    const QJsonObject sent {
        { QStringLiteral("content-type"), QString::fromUtf8(request.header("content-type")) },
        { QStringLiteral("content-encoding"), QString::fromUtf8(request.header("content-encoding")) },
        { QStringLiteral("x-recording-id"), key },
    };
    store.recordings.append({ key, request.userId, bytes, *summary, sent });
    return DevResponse::json(
        QJsonObject { { QStringLiteral("id"), key }, { QStringLiteral("stored"), true } }, 201);
}

// With an "id" in the query the answer is that recording's unpacked lines; without one, or with an
// empty one, it is a JSON list describing each recording in arrival order.
DevResponse list(MotionStore &store, const DevRequest &request)
{
    const QMutexLocker lock(&store.mutex);
    const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    if (!id.isEmpty()) {
        // The pointer leads into the shared list, so the response is filled while the lock is
        // still held.
        const StoredRecording *recording = store.find(id);
        if (!recording)
            return DevResponse::error(404, QStringLiteral("No such recording"));
        return DevResponse { 200, recording->bytes, "application/x-ndjson", {} };
    }
    QJsonArray recordings;
    for (const StoredRecording &recording : std::as_const(store.recordings))
        recordings.append(describe(recording));
    return DevResponse::json(QJsonObject { { QStringLiteral("recordings"), recordings } });
}

} // namespace

// Uploads are accepted in either mode, but the route that reads them back exists only with
// `admin`, as it asks for no sign-in.
void addMotionRoutes(DevRouter &router, bool admin)
{
    // Each handler holds a share of the store, so it lives as long as one of the routes does. The
    // recordings are kept in memory only.
    auto store = std::make_shared<MotionStore>();
    router.add("POST", QStringLiteral("/api/contribute/motion"), DevRouter::Access::SignedIn,
        DevRouter::Body::Ndjson, [store](DevRequest &request) { return receive(*store, request); });
    if (admin) {
        router.add("GET", QStringLiteral("/__dev/motion"), DevRouter::Access::Public,
            [store](DevRequest &request) { return list(*store, request); });
    }
}

} // namespace qvn::dev
