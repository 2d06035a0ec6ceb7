// SPDX-License-Identifier: MIT
#include "sharing/demofriendlocations.h"

#include "core/appmodel.h"
#include "sharing/logging.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

/// The building code of a campus level id "<site>.<building>.<tag>"; none for anything else.
std::optional<QString> buildingOfLevel(const QString &levelId)
{
    const QStringList parts = levelId.split(u'.');
    // Empty parts count in the split: "QHV.HG.1" gives HG, "HG.E0" has two parts and gives none,
    // and "QHV..1" has three but an empty middle one.
    if (parts.size() != 3 || parts[1].isEmpty())
        return std::nullopt;
    return parts[1];
}

std::optional<QString> indoorLevel(const std::optional<QString> &level)
{
    if (!level || level->isEmpty() || *level == u"OUT")
        return std::nullopt;
    return level;
}

} // namespace

bool DemoFriendLocations::wanted(bool asked, const QUrl &apiBase)
{
    if (!asked)
        return false;
    // host() leaves out the port. Names other than localhost are not looked up: they do not parse
    // as an address, and a null QHostAddress is no loopback, so an empty host is refused too.
    const QString host = apiBase.host();
    const bool onThisMachine = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || QHostAddress(host).isLoopback();
    if (!onThisMachine)
        qCWarning(lcSharing) << "demo friends are only for a server on this machine; the friends of" << host
                             << "are shown as they share";
    return onThisMachine;
}

DemoFriendLocations::DemoFriendLocations(Clock &clock, const QString &campusDir, QObject *parent)
    : FriendLocationSource(parent)
    , m_clock(clock)
    , m_startedAt(clock.now())
{
    loadWalks(campusDir);
}

DemoFriendLocations::~DemoFriendLocations()
{
    if (m_pending)
        m_clock.cancel(*m_pending);
}

void DemoFriendLocations::loadWalks(const QString &campusDir)
{
    // The folder's walk numbers decide how many friends walk, so a hole in the numbering is a
    // missing walk (worth a log line) while friends past the last walk simply stand still.
    static const QRegularExpression name(QStringLiteral("^friend-([1-9][0-9]{0,2})\\.ndjson$"));
    const QDir traces(QDir(campusDir).filePath(QStringLiteral("traces")));
    int count = 0;
    for (const QString &file : traces.entryList({ QStringLiteral("friend-*.ndjson") }, QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        // The glob also lets through names such as friend-01.ndjson or friend-1000.ndjson; the
        // pattern takes only 1 to 999 without leading zeros. The highest number counts, not the
        // number of files: walks 1 and 3 give 3.
        if (match.hasMatch())
            count = std::max(count, match.captured(1).toInt());
    }
    for (int n = 1; n <= count; ++n) {
        const QString path = traces.filePath(QStringLiteral("friend-%1.ndjson").arg(n));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcSharing) << "demo friend walk" << path << "does not open:" << file.errorString();
            // The empty entry keeps walk n at index n - 1; skipping it would hand this friend the
            // next friend's walk.
            m_walks.append(std::nullopt);
            continue;
        }
        QString error;
        std::optional<QList<TraceFix>> fixes = FixTrace::parse(file.readAll(), &error);
        if (!fixes || fixes->isEmpty()) {
            qCWarning(lcSharing) << "demo friend walk" << path
                                 << "does not read:" << (fixes ? QStringLiteral("no fixes") : error);
            m_walks.append(std::nullopt);
            continue;
        }
        // locationOf searches by time, so the order is needed. Fixes with equal times keep their
        // file order, and the last of them is the one shown.
        std::stable_sort(
            fixes->begin(), fixes->end(), [](const TraceFix &a, const TraceFix &b) { return a.t < b.t; });
        const double duration = fixes->last().t - fixes->first().t;
        m_walks.append(Walk { *std::move(fixes), duration });
    }
}

void DemoFriendLocations::setFriendIds(const QStringList &userIds)
{
    if (userIds == m_friendIds)
        return;
    m_friendIds = userIds;
    update();
}

void DemoFriendLocations::watch(const AppModel &app)
{
    const auto apply = [this, &app] {
        QStringList ids;
        for (const UserDTO &user : app.friends())
            ids.append(user.id);
        setFriendIds(ids);
    };
    // The signal reports later changes only, so apply also runs once by hand. With this object as
    // the context the connection goes with it, and apply never runs on a destroyed source.
    connect(&app, &AppModel::friendsChanged, this, apply);
    apply();
}

void DemoFriendLocations::schedule()
{
    // setFriendIds can call update while a step is pending; a second call would start a second
    // chain of steps.
    if (m_pending)
        return;
    m_pending = m_clock.callAfter(stepSeconds, [this] {
        // Cleared first, or schedule, called from update, would take the call that just ran for a
        // pending one and the walks would stop.
        m_pending.reset();
        update();
    });
}

void DemoFriendLocations::update()
{
    QHash<QString, FriendLocation> next;
    for (qsizetype k = 0; k < m_friendIds.size(); ++k) {
        if (const auto location = locationOf(m_friendIds[k], k))
            next.insert(m_friendIds[k], *location);
    }
    // Only friends who walk need the clock; with none the source sleeps.
    if (!next.isEmpty())
        schedule();
    if (next == m_locations)
        return;
    m_locations = std::move(next);
    emit changed();
}

std::optional<FriendLocation> DemoFriendLocations::locationOf(const QString &userId, qsizetype index) const
{
    if (index >= m_walks.size() || !m_walks[index])
        return std::nullopt;
    const Walk &walk = *m_walks[index];
    const double now = m_clock.now();
    // A clock set back before the start would give a negative phase; the walk waits at its first
    // fix instead.
    const double elapsed = std::max(0.0, now - m_startedAt);
    // The last fix is held for one step like every other, then the walk starts again.
    const double phase = std::fmod(elapsed, walk.duration + stepSeconds);
    // With fixes from 5 to 15 the period is 11 s: 10.5 s after the start t is 15.5 and the last
    // fix holds, at 11 s t is 5 again. A single fix has duration 0, and the added step keeps the
    // divisor above zero.
    const double t = walk.fixes.first().t + phase;
    // The latest fix at or before t.
    auto after = std::upper_bound(walk.fixes.begin(), walk.fixes.end(), t,
        [](double time, const TraceFix &fix) { return time < fix.t; });
    // upper_bound gives the first fix later than t, so the one before it is wanted; past the end
    // that is the last fix.
    const TraceFix &fix = after == walk.fixes.begin() ? walk.fixes.first() : *(after - 1);
    FriendLocation location;
    location.userId = userId;
    location.lon = fix.lon;
    location.lat = fix.lat;
    location.levelId = indoorLevel(fix.level);
    location.building = location.levelId ? buildingOfLevel(*location.levelId) : std::nullopt;
    location.accuracyM = fix.accuracy;
    location.timestamp = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(now * 1000)), Qt::UTC);
    return location;
}

} // namespace qvn

#include "moc_demofriendlocations.cpp"
