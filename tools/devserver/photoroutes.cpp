// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QFile>

namespace qvn::dev {

namespace {

// 5242880 bytes; a photo of exactly this size is accepted, as the check refuses only larger ones.
constexpr qsizetype kMaxPhotoBytes = 5 * 1024 * 1024;

/// The first file part of a multipart body, or nothing.
std::optional<QByteArray> firstFilePart(const DevRequest &request)
{
    const QByteArray type = request.header("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return std::nullopt;
    // The 9 is the length of "boundary=". The value may come in quotes, which are not part of the
    // delimiter: "boundary=\"ab\"" gives ab, and the body is then searched for --ab.
    QByteArray boundary = type.mid(at + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    // A part counts as a file when its headers carry a filename, so plain form fields ahead of the
    // photo are passed over.
    const qsizetype name = request.body.indexOf("filename=\"");
    if (boundary.isEmpty() || name < 0)
        return std::nullopt;
    // The blank line that ends the part's headers; the content starts after these four bytes.
    const qsizetype start = request.body.indexOf("\r\n\r\n", name);
    if (start < 0)
        return std::nullopt;
    // The line break before the delimiter belongs to the delimiter and is left out of the file.
    // With `start` at 100 and `end` at 354 the file is the 250 bytes from 104 to 353. A body
    // without a closing delimiter yields nothing, so a cut-off upload is not stored.
    const qsizetype end = request.body.indexOf("\r\n" + delimiter, start + 4);
    if (end < 0)
        return std::nullopt;
    return request.body.mid(start + 4, end - start - 4);
}

/// "image/jpeg" or "image/png" by the bytes' signature, else nothing.
std::optional<QByteArray> photoType(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QByteArray("image/jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QByteArray("image/png");
    return std::nullopt;
}

// User "u1" with serial 3 gives "/api/users/u1/photo/3", the form that the GET route below takes
// apart again.
QString photoAddress(const QString &userId, int serial)
{
    return QStringLiteral("/api/users/%1/photo/%2").arg(userId).arg(serial);
}

/// The owner, a friend or someone in a group with the owner.
bool maySee(const DevState &state, const QString &viewer, const QString &owner)
{
    // Friendship is read from the owner's list, not from the viewer's.
    if (viewer == owner || state.friends.value(owner).contains(viewer))
        return true;
    for (const DevGroup &group : state.groups) {
        if (group.memberIds.contains(viewer) && group.memberIds.contains(owner))
            return true;
    }
    return false;
}

} // namespace

// A photo is served from one of two sources: the bytes a user uploaded, kept in the state, or a
// seed file among the venue's media. Uploading and deleting both clear the seed, so it cannot come
// back once the user has acted. The profile's "photo_url" is kept in step with these changes, and
// the serial in the address tells one upload from the next.
void addPhotoRoutes(DevRouter &router, DevServer &server)
{
    using Access = DevRouter::Access;
    DevState &state = server.state();

    router.add("POST", QStringLiteral("/api/me/photo"), Access::SignedIn, DevRouter::Body::Multipart,
        [&state](DevRequest &request) {
            const auto bytes = firstFilePart(request);
            if (!bytes)
                return DevResponse::error(400, QStringLiteral("expected a multipart photo"));
            if (bytes->size() > kMaxPhotoBytes)
                return DevResponse::error(413, QStringLiteral("photos are at most 5 MB"));
            // Decided by the content; the type that the part claims for itself is not read.
            const auto type = photoType(*bytes);
            if (!type)
                return DevResponse::error(400, QStringLiteral("a photo is a JPEG or PNG"));
            // The body is taken apart and checked before the lock. The photo, its type, its serial
            // and the profile's address then change under one lock, so no reader sees a new
            // address with an old photo.
            QMutexLocker lock(&state.mutex);
            DevUser &user = state.users[request.userId];
            user.photo = *bytes;
            user.photoType = *type;
            user.seedPhoto.clear();
            // The serial is raised before it is used, so each upload gets a new address: after
            // serial 3 the next is 4, and a client that caches by address fetches the new photo.
            const QString url = photoAddress(request.userId, ++user.photoSerial);
            user.profile.insert(QStringLiteral("photo_url"), url);
            return DevResponse::json(QJsonObject { { QStringLiteral("photo_url"), url } });
        });

    router.add("DELETE", QStringLiteral("/api/me/photo"), Access::SignedIn, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        DevUser &user = state.users[request.userId];
        // photoSerial is left as it is. Setting it back would give a later upload an address that
        // has already stood for another photo.
        user.photo.clear();
        user.photoType.clear();
        user.seedPhoto.clear();
        user.profile.remove(QStringLiteral("photo_url"));
        return DevResponse::json(state.meJson(request.userId));
    });

    router.add("GET", QStringLiteral("/api/users/{id}/photo/{n}"), Access::SignedIn,
        [&server, &state](DevRequest &request) {
            const QString owner = request.args.value(QStringLiteral("id"));
            // Held until the answer is ready, also while a seed file is read, because `it` points
            // into the shared users.
            QMutexLocker lock(&state.mutex);
            const auto it = state.users.constFind(owner);
            // The same answer for "no such photo" and "not yours to see": no probing.
            const auto notFound = [] { return DevResponse::error(404, QStringLiteral("Not found")); };
            // The order matters: `it` may be read only once the user is known to exist. The serial
            // is compared as text, so "03" does not match 3, and an address from before the latest
            // upload gets 404.
            if (it == state.users.cend() || !maySee(state, request.userId, owner)
                || request.args.value(QStringLiteral("n")) != QString::number(it->photoSerial))
                return notFound();
            // An uploaded photo goes first; the seed file is tried only when there is none.
            if (!it->photo.isEmpty())
                return DevResponse { 200, it->photo, it->photoType, {} };
            const DevVenueFiles *files = DevVenueFiles::of(server);
            const auto file = it->seedPhoto.isEmpty() || !files
                ? std::nullopt
                : files->resolveUnder(QStringLiteral("media"), { QStringLiteral("people"), it->seedPhoto });
            QFile in(file.value_or(QString()));
            if (!file || !in.open(QIODevice::ReadOnly))
                return notFound();
            const QByteArray bytes = in.readAll();
            // The type comes from the file's signature, not its name; bytes that are neither JPEG
            // nor PNG go out as general binary data.
            return DevResponse { 200, bytes, photoType(bytes).value_or("application/octet-stream"), {} };
        });
}

} // namespace qvn::dev
