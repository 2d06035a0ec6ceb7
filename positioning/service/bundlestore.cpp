// SPDX-License-Identifier: MIT
#include "positioning/service/bundlestore.h"

#include "core/appconfig.h"
#include "platform/network/replybodycap.h"
#include "positioning/localizerbundle.h"
#include "positioning/localizermeta.h"
#include "positioning/logging.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <memory>

namespace qvn {

namespace {

// Milliseconds, for Qt's transfer timeout, which gives up when no bytes move for that long. The
// first serves plain fetches and the second the manifest check with a tag; the third replaces both
// in a store made by `unmetered()`.
constexpr int kPlainTimeoutMs = 60'000;
constexpr int kConditionalTimeoutMs = 30'000;
constexpr int kUnmeteredTransferMs = 600'000;

// QSaveFile writes to a temporary file that `commit` renames over the target. When an earlier step
// fails, `commit` is not reached and the old content of `path` stays.
bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Nothing means the file could not be opened; an empty file gives an empty array instead.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Works on the text of the path only and does not resolve symbolic links: "/a/b/../c/" becomes
// "/a/c". Paths must pass through here on both sides before they are compared.
QString standardised(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The files of a bundle with this meta, or nothing when a lookup-table name is not plain.
std::optional<QStringList> requiredFiles(const LocalizerMeta &meta)
{
    // The names come from the bundle's meta and are appended to a folder path, so one containing a
    // separator would point outside that folder. One bad name refuses the whole list.
    const QStringList files = LocalizerBundle::requiredFiles(meta);
    for (const QString &name : files)
        if (!BundleStore::isPlainFileName(name))
            return std::nullopt;
    return files;
}

} // namespace

// Creates nothing on disk; the root folder is made by the first download that needs it. Only an
// absent `root` selects the default.
BundleStore::BundleStore(
    QUrl baseURL, std::optional<QString> root, QNetworkAccessManager *session, Headers headers)
    : m_baseURL(std::move(baseURL))
    , m_root(root ? *root : defaultRoot())
    , m_session(session)
    , m_headers(std::move(headers))
{
}

QString BundleStore::defaultRoot()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/QHVPositioning/bundles");
}

QNetworkAccessManager *BundleStore::unmeteredSession()
{
    // Made on the first call, without a parent, and kept until the process ends. It belongs to the
    // thread of that first call, and requests must be made from there.
    static QNetworkAccessManager *session = [] {
        auto *manager = new QNetworkAccessManager();
        manager->setTransferTimeout(kUnmeteredTransferMs);
        return manager;
    }();
    return session;
}

// Only the session and the timeout differ. The copy keeps the root, so bundles it downloads are
// found by the original store too.
BundleStore BundleStore::unmetered() const
{
    BundleStore copy = *this;
    copy.m_session = unmeteredSession();
    copy.m_transferTimeoutMs = kUnmeteredTransferMs;
    return copy;
}

QUrl BundleStore::url(const QString &location) const
{
    // A location with a scheme is taken as it is. A server path such as "/bundles/b1" has none and
    // goes on to be joined.
    const QUrl direct(location, QUrl::StrictMode);
    if (direct.isValid() && !direct.scheme().isEmpty())
        return direct;
    // Joined as text so that a path in the base URL survives: base path "/app/" and location
    // "/api/x" give "/app/api/x". Resolving it as a relative reference would drop "/app".
    QString base = m_baseURL.toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl joined(
        base + (location.startsWith(u'/') ? QString() : QStringLiteral("/")) + location, QUrl::StrictMode);
    if (joined.isValid())
        return joined;
    // Reached when strict parsing refuses the joined text, for example because of a space.
    // `setPath` takes the location as plain path text and encodes it, so a '?' in it becomes part
    // of the path instead of starting a query.
    QUrl fallback = m_baseURL;
    fallback.setPath(fallback.path() + u'/' + location);
    return fallback;
}

bool BundleStore::mayCarryCredentials(const QUrl &url) const
{
    // The app's one same-origin rule, applied to this store's base URL.
    AppConfig origin;
    origin.baseURL = m_baseURL;
    return origin.sendsCredentialsTo(url);
}

// Letters, digits, '-' and '.' stay and the rest becomes '_', so "/b1/v 2" gives "_b1_v_2-" and
// twelve hex digits. The hash is taken from the unchanged text: "a/b" and "a_b" both start with
// "a_b" but end differently. The same location gives the same name each time, which is how a later
// download finds the finished folder.
std::optional<QString> BundleStore::folderName(const QString &location)
{
    QString name;
    name.reserve(location.size());
    for (const QChar c : location)
        name.append(c.isLetterOrNumber() || c == u'-' || c == u'.' ? c : QChar(u'_'));
    // What would name the cache root or its parent, or nothing at all, is refused.
    if (name.isEmpty() || name == u"." || name == u"..")
        return std::nullopt;
    // Distinct locations that sanitise alike must not share a folder.
    const QByteArray hash
        = QCryptographicHash::hash(location.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    return name + u'-' + QString::fromLatin1(hash);
}

// Also guards building codes, which become part of the pointer and tag file names.
bool BundleStore::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QChar(0));
}

// The meta is read first because it names the other files. These are only checked for existence;
// their content was tested by the load in `downloadImpl` before the folder was moved into place.
bool BundleStore::isComplete(const QString &folder)
{
    const auto bytes = readFile(folder + QStringLiteral("/meta.json"));
    if (!bytes)
        return false;
    const auto meta = LocalizerMeta::decode(*bytes);
    if (!meta)
        return false;
    const auto files = requiredFiles(*meta);
    if (!files)
        return false;
    return std::all_of(files->begin(), files->end(),
        [&folder](const QString &name) { return QFileInfo::exists(folder + u'/' + name); });
}

// Does not check `building`: callers must pass it through `isPlainFileName` first, whereas
// `etagPath` does that itself.
QString BundleStore::pointerPath(const QString &building) const
{
    return m_root + QStringLiteral("/current-") + building + QStringLiteral(".txt");
}

std::optional<QString> BundleStore::etagPath(const QString &building) const
{
    if (!isPlainFileName(building))
        return std::nullopt;
    return m_root + QStringLiteral("/manifest-") + building + QStringLiteral(".etag");
}

void BundleStore::writePointer(const QString &building, const QString &folder) const
{
    // The name check comes first so that no path is built from a refused code. A failure is only
    // logged: the caller still returns the folder, and the previous pointer stays in force.
    if (!isPlainFileName(building) || !writeAtomically(pointerPath(building), standardised(folder).toUtf8()))
        qCWarning(lcPositioning) << "could not write the bundle pointer of" << building;
}

std::optional<QString> BundleStore::cachedDirectory(const QString &building) const
{
    if (!isPlainFileName(building))
        return std::nullopt;
    const auto bytes = readFile(pointerPath(building));
    if (!bytes)
        return std::nullopt;
    // A pointer to a folder that is gone or lacks a file counts as no cache at all, so callers
    // need not check the result again.
    const QString folder = QString::fromUtf8(*bytes).trimmed();
    if (folder.isEmpty() || !isComplete(folder))
        return std::nullopt;
    return folder;
}

// A folder made by `download` alone has no pointer yet, so the caller must list it in `keeping` or
// it is removed here. Both sides of the comparison are standardised; otherwise a different
// spelling of a path would cost a bundle in use.
void BundleStore::collectGarbage(const QStringList &keeping) const
{
    QSet<QString> keep;
    for (const QString &path : keeping)
        keep.insert(standardised(path));
    const QDir root(m_root);
    // Every building's current bundle stays, so an offline start elsewhere still works.
    for (const QString &pointer : root.entryList({ QStringLiteral("current-*.txt") }, QDir::Files))
        if (const auto bytes = readFile(root.filePath(pointer)))
            keep.insert(standardised(QString::fromUtf8(*bytes).trimmed()));
    // Hidden entries are listed because a location starting with '.' gives a folder name starting
    // with '.'. That also brings in the staging folders, which are skipped since a download may
    // still be writing to them.
    for (const QFileInfo &entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.fileName().startsWith(QStringLiteral(".dl-"))
            || keep.contains(standardised(entry.filePath())))
            continue;
        if (!QDir(entry.filePath()).removeRecursively())
            qCWarning(lcPositioning) << "could not remove the old bundle" << entry.filePath();
    }
}

// The arguments are taken by value because the coroutine outlives the call and references could
// dangle once it suspends. Statuses such as 404 or 500 are returned, not thrown; each caller
// judges them.
QCoro::Task<BundleStore::Answer> BundleStore::send(
    BundleStore self, QUrl url, QString location, int timeoutMs, std::optional<QByteArray> ifNoneMatch)
{
    // The session is a QPointer, so it reads as null once the manager has been destroyed.
    if (!self.m_session)
        throw BundleStoreError(BundleStoreError::Kind::Transport, QStringLiteral("No network session"));
    if (self.m_baseURL.scheme() == u"https" && url.scheme() != u"https")
        throw BundleStoreError(BundleStoreError::Kind::UnsafeLocation, location);
    QNetworkRequest request(url);
    // Zero means the store did not come from `unmetered()`, and the caller's own timeout applies.
    request.setTransferTimeout(self.m_transferTimeoutMs > 0 ? self.m_transferTimeoutMs : timeoutMs);
    // No redirect is followed: a hop could take the headers to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The header function is called anew for each request, so changed credentials take effect at
    // the next one. An empty function must not be called, hence the first test.
    if (self.m_headers && self.mayCarryCredentials(url)) {
        const auto headers = self.m_headers();
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.setRawHeader(it.key(), it.value());
    }
    if (ifNoneMatch)
        request.setRawHeader("If-None-Match", *ifNoneMatch);
    // The reply is released with `deleteLater` because this coroutine may resume from inside one
    // of the reply's own signals, where a direct delete would destroy the sender. The deleter also
    // runs on each throw below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        self.m_session->get(request), [](QNetworkReply *r) { r->deleteLater(); });
    // Set up before the wait so that it can count the body while it arrives.
    ReplyBodyCap cap(reply.get(), self.m_maxFileBytes);
    co_await qCoro(reply.get()).waitForFinished();
    QByteArray body = cap.takeBody();
    // Tested before status and error, so an answer over the cap is reported as too large whatever
    // else the reply says.
    if (cap.exceeded()) {
        qCWarning(lcPositioning) << "bundle answer over" << cap.maxBytes() << "bytes stopped:" << location;
        throw BundleStoreError::tooLarge(location, ReplyBodyCap::describe(cap.maxBytes()));
    }
    // Without a status no HTTP answer arrived, as with a refused connection or a timeout.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw BundleStoreError(BundleStoreError::Kind::Transport, reply->errorString());
        throw BundleStoreError::http(location, 0);
    }
    // A body cut short by the connection shows as a network error despite a 200.
    if (reply->error() != QNetworkReply::NoError && status.toInt() >= 200 && status.toInt() < 300)
        throw BundleStoreError(BundleStoreError::Kind::Transport, reply->errorString());
    // 304 passes, since it is the regular answer to `If-None-Match`.
    if (status.toInt() >= 300 && status.toInt() < 400 && status.toInt() != 304)
        throw BundleStoreError::redirected(location, status.toInt());
    co_return Answer { status.toInt(), std::move(body), reply->rawHeader("ETag") };
}

QCoro::Task<QByteArray> BundleStore::get(BundleStore self, QString location)
{
    const Answer answer = co_await send(self, self.url(location), location, kPlainTimeoutMs, std::nullopt);
    // No tag was sent, so a 304 would bring no usable body and counts as a failure here too.
    if (answer.status < 200 || answer.status > 299)
        throw BundleStoreError::http(location, answer.status);
    co_return answer.body;
}

// A plain function, not a coroutine: it copies the store into the parameter of the static one. A
// member coroutine would keep only `this`, which dangles when the store was a temporary. The other
// public operations follow the same pattern.
QCoro::Task<BundleManifest> BundleStore::fetchManifest() const
{
    return fetchManifestImpl(*this);
}

QCoro::Task<BundleManifest> BundleStore::fetchManifestImpl(BundleStore self)
{
    const QByteArray body = co_await get(self, QString::fromLatin1(kManifestPath));
    QString error;
    auto manifest = BundleManifest::decode(body, &error);
    if (!manifest)
        throw BundleStoreError(BundleStoreError::Kind::BadData, error);
    co_return *manifest;
}

QCoro::Task<std::optional<std::pair<BundleManifest, std::optional<QString>>>> BundleStore::manifestIfChanged(
    QString building) const
{
    return manifestIfChangedImpl(*this, std::move(building));
}

QCoro::Task<std::optional<std::pair<BundleManifest, std::optional<QString>>>>
BundleStore::manifestIfChangedImpl(BundleStore self, QString building)
{
    const QString location = QString::fromLatin1(kManifestPath);
    std::optional<QByteArray> tag;
    // Only a building with a usable bundle sends its tag: without one it needs the full answer.
    if (self.cachedDirectory(building))
        if (const auto path = self.etagPath(building))
            if (const auto bytes = readFile(*path))
                tag = *bytes;
    const Answer answer = co_await send(self, self.url(location), location, kConditionalTimeoutMs, tag);
    if (answer.status == 304)
        co_return std::nullopt;
    if (answer.status < 200 || answer.status > 299)
        throw BundleStoreError::http(location, answer.status);
    QString error;
    auto manifest = BundleManifest::decode(answer.body, &error);
    if (!manifest)
        throw BundleStoreError(BundleStoreError::Kind::BadData, error);
    // A missing header gives a null array, so no tag is returned. The tag is handed to the caller
    // instead of being stored here: stored before the bundle has arrived, it would make the next
    // check answer 304 and hide the missing download.
    std::optional<QString> etag;
    if (!answer.etag.isNull())
        etag = QString::fromUtf8(answer.etag);
    co_return std::make_pair(std::move(*manifest), std::move(etag));
}

QCoro::Task<QString> BundleStore::download(QString localizerPath) const
{
    return downloadImpl(*this, std::move(localizerPath));
}

QCoro::Task<QString> BundleStore::downloadImpl(BundleStore self, QString localizerPath)
{
    const auto name = folderName(localizerPath);
    if (!name)
        throw BundleStoreError(BundleStoreError::Kind::UnsafeLocation, localizerPath);
    const QString folder = self.m_root + u'/' + *name;
    // A complete folder is returned without any request. A bundle with new content is therefore
    // fetched only if its location is new as well.
    if (isComplete(folder))
        co_return folder;
    if (!QDir().mkpath(self.m_root))
        throw BundleStoreError(
            BundleStoreError::Kind::Transport, QStringLiteral("Cannot create %1").arg(self.m_root));
    // The UUID keeps two downloads running at once apart, and lying under the root keeps the final
    // rename within one folder tree.
    const QString staging = self.m_root + QStringLiteral("/.dl-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QDir().mkpath(staging);
    // Whatever happens below, the staging folder goes.
    const std::shared_ptr<void> cleanup(nullptr, [staging](void *) { QDir(staging).removeRecursively(); });
    // "/b1/v2" and "/b1/v2/" both fetch "/b1/v2/meta.json", though their cache folders differ
    // because the hash covers the slash.
    const QString prefix = localizerPath.endsWith(u'/') ? localizerPath : localizerPath + u'/';

    const QByteArray metaBytes = co_await get(self, prefix + QStringLiteral("meta.json"));
    QString error;
    const auto meta = LocalizerMeta::decode(metaBytes, &error);
    if (!meta)
        throw BundleStoreError(BundleStoreError::Kind::BadData,
            QStringLiteral("localizer bundle: bad meta.json (%1)").arg(error));
    const auto files = requiredFiles(*meta);
    if (!files)
        throw BundleStoreError(BundleStoreError::Kind::UnsafeLocation, localizerPath);
    if (!writeAtomically(staging + QStringLiteral("/meta.json"), metaBytes))
        throw BundleStoreError(
            BundleStoreError::Kind::Transport, QStringLiteral("Cannot write %1").arg(staging));

    // All files are requested at once and written as each arrives; the first failure ends it.
    std::vector<QCoro::Task<QByteArray>> fetches;
    // Runs parallel to `fetches`: index i in both means the same file. The meta is skipped in
    // both, as it has already been written.
    QStringList names;
    for (const QString &file : *files) {
        if (file == u"meta.json")
            continue;
        names.append(file);
        fetches.push_back(get(self, prefix + file));
    }
    // Every started request is awaited (a pending one must not outlive its task), but after the
    // first failure nothing more is written.
    std::exception_ptr firstFailure;
    // Awaited in list order: an answer that comes early is held by its task until its turn. The
    // failure kept is therefore the first in the list, not necessarily the first in time.
    for (size_t i = 0; i < fetches.size(); ++i) {
        try {
            const QByteArray bytes = co_await std::move(fetches[i]);
            if (!firstFailure && !writeAtomically(staging + u'/' + names[qsizetype(i)], bytes))
                throw BundleStoreError(BundleStoreError::Kind::Transport,
                    QStringLiteral("Cannot write %1").arg(names[qsizetype(i)]));
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);

    // Only a bundle that loads becomes visible: a cut or corrupt file never replaces anything.
    const auto loaded = LocalizerBundle::load(staging, true);
    if (!loaded)
        throw BundleStoreError(
            BundleStoreError::Kind::BadData, loaded.error ? loaded.error->description() : QString());
    // A folder that failed the completeness check at the start may still be there, and a directory
    // cannot be renamed onto one that has content.
    if (QFileInfo::exists(folder))
        QDir(folder).removeRecursively();
    // On success the staging path no longer exists, so the cleanup has nothing left to remove.
    if (!QDir().rename(staging, folder))
        throw BundleStoreError(
            BundleStoreError::Kind::Transport, QStringLiteral("Cannot move the bundle into %1").arg(folder));
    co_return folder;
}

QCoro::Task<QString> BundleStore::localizerDirectory(QString building) const
{
    return localizerDirectoryImpl(*this, std::move(building));
}

// Three things can go wrong: the manifest fetch fails, the manifest names no bundle for the
// building, or the download fails. Each falls back to the cached folder, and only without one does
// the original error reach the caller.
QCoro::Task<QString> BundleStore::localizerDirectoryImpl(BundleStore self, QString building)
{
    std::optional<BundleManifest> manifest;
    std::exception_ptr failure;
    try {
        manifest = co_await fetchManifestImpl(self);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const auto cached = self.cachedDirectory(building))
            co_return *cached;
        std::rethrow_exception(failure);
    }
    const auto entry = manifest->buildings.find(building);
    if (entry == manifest->buildings.end() || !entry->second.localizer) {
        if (const auto cached = self.cachedDirectory(building))
            co_return *cached;
        throw BundleStoreError::noBundle(building);
    }
    QString folder;
    try {
        folder = co_await downloadImpl(self, *entry->second.localizer);
    } catch (...) {
        failure = std::current_exception();
    }
    // `failure` can only come from the download here, since a failed manifest fetch has already
    // left above.
    if (failure) {
        if (const auto cached = self.cachedDirectory(building))
            co_return *cached;
        std::rethrow_exception(failure);
    }
    // Written only after a complete download, so a failed one leaves the pointer on the older
    // bundle.
    self.writePointer(building, folder);
    co_return folder;
}

QCoro::Task<std::optional<QString>> BundleStore::prefetch(QString building) const
{
    return prefetchImpl(*this, std::move(building));
}

QCoro::Task<std::optional<QString>> BundleStore::prefetchImpl(BundleStore self, QString building)
{
    // Must be read before `writePointer`, after which it would give the new folder and the
    // comparison at the end would see no change.
    const auto before = self.cachedDirectory(building);
    auto changed = co_await manifestIfChangedImpl(self, building);
    if (!changed)
        co_return std::nullopt;
    const auto entry = changed->first.buildings.find(building);
    // Unlike `localizerDirectoryImpl`, errors here are passed on without falling back to the
    // cache, and the stored tag stays as it was.
    if (entry == changed->first.buildings.end() || !entry->second.localizer)
        throw BundleStoreError::noBundle(building);
    const QString folder = co_await downloadImpl(self, *entry->second.localizer);
    // The order matters: bundle, pointer, then tag. If the run ends before the tag is written, the
    // next check merely gets the full manifest again. With the tag first, it could get a 304 while
    // the pointer still names the old bundle.
    self.writePointer(building, folder);
    if (changed->second)
        if (const auto path = self.etagPath(building))
            writeAtomically(*path, changed->second->toUtf8());
    // The manifest also changes when another building's entry does. This building's location then
    // gives the same folder, and nothing is reported. Without an earlier bundle the folder counts
    // as new.
    if (before && standardised(*before) == standardised(folder))
        co_return std::nullopt;
    co_return folder;
}

} // namespace qvn
