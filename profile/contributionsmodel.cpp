// SPDX-License-Identifier: MIT
#include "profile/contributionsmodel.h"

#include "core/apiclient.h"
#include "core/appmodel.h"

namespace qvn {

namespace {
// Loads two independent answers, walks and leaderboard, and turns them into one set of figures
// whose text getters return empty strings until it exists. Each fetch turns its failures into an
// empty optional, so load needs no error handling of its own. A generation counter, raised by both
// appear and disappear, tells a finishing load whether its answers still count.
const QString kWalksPath = QStringLiteral("/api/v2/me/contributions");
const QString kLeaderboardPath = QStringLiteral("/api/beacons/leaderboard?period=all");
} // namespace

ContributionsModel::ContributionsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(&app)
{
}

QString ContributionsModel::walksText() const
{
    return m_stats ? QString::number(m_stats->walks) : QString();
}

QString ContributionsModel::walksLabel() const
{
    return m_stats && m_stats->walks == 1 ? tr("walk") : tr("walks");
}

QString ContributionsModel::metresText() const
{
    return m_stats ? formatMetres(m_stats->usableMetres) : QString();
}

QString ContributionsModel::pointsText() const
{
    return m_stats ? QString::number(m_stats->beaconPoints) : QString();
}

QString ContributionsModel::rankText() const
{
    if (!m_stats)
        return {};
    return m_stats->beaconRank ? QStringLiteral("#%1").arg(*m_stats->beaconRank) : QStringLiteral("\u2013");
}

void ContributionsModel::appear()
{
    detach(load(++m_generation), "contributions load");
}

void ContributionsModel::disappear()
{
    // Nothing is cancelled: the requests run on, but load finds its number outdated and discards
    // the answers.
    ++m_generation;
}

QCoro::Task<std::optional<QList<QJsonObject>>> ContributionsModel::fetchWalks()
{
    QPointer<AppModel> app(m_app);
    if (!app)
        co_return std::nullopt;
    try {
        co_return ContributionStats::readWalks(co_await app->api().getData(kWalksPath));
    } catch (...) {
        co_return std::nullopt; // which failure it was does not change what the section shows
    }
}

QCoro::Task<std::optional<BeaconLeaderboardDTO>> ContributionsModel::fetchLeaderboard()
{
    QPointer<AppModel> app(m_app);
    if (!app)
        co_return std::nullopt;
    try {
        const APIClient::Response answer
            = co_await app->api().rawRequest("GET", kLeaderboardPath, std::nullopt, {});
        if (answer.status < 200 || answer.status > 299)
            co_return std::nullopt;
        co_return ContributionStats::readLeaderboard(answer.body);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> ContributionsModel::load(quint64 generation)
{
    // The model may be destroyed during either wait, so no member is touched afterwards until this
    // pointer has been checked.
    QPointer<ContributionsModel> self(this);
    ++m_running;
    // Both requests are on their way before either is awaited.
    auto walksTask = fetchWalks();
    auto boardTask = fetchLeaderboard();
    const auto walks = co_await std::move(walksTask);
    const auto board = co_await std::move(boardTask);
    if (!self)
        co_return;
    // Counted down before the generation check, so that a dropped load also stops counting as
    // running.
    --m_running;
    if (generation != m_generation)
        co_return; // the section went, or a newer load took over
    if (!walks && !board) {
        // Earlier figures stay in place, and a repeated failure emits nothing.
        if (!m_failed) {
            m_failed = true;
            Q_EMIT changed();
        }
        co_return;
    }
    const ContributionStats stats
        = ContributionStats::build(walks.value_or(QList<QJsonObject> {}), board ? board->me : std::nullopt);
    // An empty optional differs from every value, so the first figures are always stored, even if
    // all zero.
    if (m_stats != stats) {
        m_stats = stats;
        Q_EMIT changed();
    }
}

} // namespace qvn

#include "moc_contributionsmodel.cpp"
