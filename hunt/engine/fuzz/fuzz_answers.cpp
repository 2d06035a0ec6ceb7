// SPDX-License-Identifier: MIT
// Any bytes as a hunt server answer: the four decoders read or fail with a JsonDecodeError,
// never crash, and what reads keeps its derived values in reach; the error detail of a failed
// answer is always a text.
#include "hunt/engine/beaconhuntrecords.h"
#include "hunt/engine/beaconquery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename T, typename Check> void tryDecode(const QByteArray &bytes, Check check)
{
    try {
        check(qvn::decodeJsonBytes<T>(bytes));
    } catch (const qvn::JsonDecodeError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qvn;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    tryDecode<BeaconHuntDTO>(bytes, [](const BeaconHuntDTO &hunt) {
        for (const auto &item : hunt.items)
            (void)item.pointsOnOffer();
    });
    tryDecode<BeaconSightingsResponseDTO>(bytes, [](const BeaconSightingsResponseDTO &ack) {
        for (const auto &award : ack.points.value_or(QList<BeaconPointAwardDTO>()))
            (void)award.label();
    });
    tryDecode<BeaconPlacementResponseDTO>(bytes,
        [](const BeaconPlacementResponseDTO &verdict) { (void)beaconPlacementReasonText(verdict.reason); });
    tryDecode<BeaconLeaderboardDTO>(bytes, [](const BeaconLeaderboardDTO &board) {
        for (const auto &row : board.items)
            if (!row.userId && row.id().isEmpty())
                std::abort(); // without a user id, a row's identity holds at least its rank
    });
    (void)beaconErrorDetail(bytes);
    return 0;
}
