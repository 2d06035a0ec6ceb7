// SPDX-License-Identifier: MIT
// Any bytes as the walks answer and as the leaderboard answer: the figures are built without a
// crash, every count is ≥ 0 and the metres are finite.
#include "profile/stats/engine/contributionstats.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qvn;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto walks = ContributionStats::readWalks(bytes).value_or(QList<QJsonObject> {});
    const auto board = ContributionStats::readLeaderboard(bytes);
    const ContributionStats stats
        = ContributionStats::build(walks, board ? board->me : std::optional<BeaconLeaderMeDTO> {});
    if (stats.walks < 0 || stats.beaconPoints < 0 || !std::isfinite(stats.usableMetres)
        || stats.usableMetres < 0 || (stats.beaconRank && *stats.beaconRank < 1))
        std::abort();
    (void)formatMetres(stats.usableMetres);
    return 0;
}
