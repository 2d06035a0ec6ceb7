// SPDX-License-Identifier: MIT
// Receiving speed target: an inbox answer of 200 sealed positions from 20 friends read, each
// item opened, its plaintext read and taken into the friends' board ≤ 25 ms — the work the
// sharing service does on the main thread for one inbox answer (`VismoService::receive`).
// The counter "target_ms" carries the target beside the measured time.
#include "core/types/jsoncodec.h"
#include "sharing/crypto/vismocrypto.h"
#include "sharing/service/friends/friendboard.h"
#include "sharing/service/payload/vismopayload.h"
#include "sharing/service/payload/vismoreceipt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

QByteArray inboxAnswer(const X25519PublicKey &recipient)
{
    QJsonArray items;
    for (int i = 0; i < 200; ++i) {
        VismoPlaintext plaintext;
        plaintext.lon = 13.4 + (i % 20) * 0.001;
        plaintext.lat = 52.5 + i * 0.00001;
        plaintext.levelId = QStringLiteral("L1");
        plaintext.building = QStringLiteral("HB");
        plaintext.accuracyM = 4;
        plaintext.ts = double(kNow.toSecsSinceEpoch()) - 200 + i;
        const QString envelope
            = VismoCrypto::seal(encodeJsonBytes(plaintext, JsonKeyStyle::SnakeCase), recipient).value();
        items.append(QJsonObject { { QStringLiteral("sender_user_id"), QStringLiteral("u-%1").arg(i % 20) },
            { QStringLiteral("recipient_device_id"), QStringLiteral("dev-me") },
            { QStringLiteral("ciphertext_b64"), envelope } });
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("items"), items } }).toJson(QJsonDocument::Compact);
}

void BM_Receive200(benchmark::State &state)
{
    const X25519PrivateKey key = X25519PrivateKey::generate().value();
    const QByteArray answer = inboxAnswer(key.publicKey());
    for (auto _ : state) {
        FriendBoard board;
        for (const InboxItemDTO &item : VismoPayloadReader::readInbox(answer)) {
            const auto opened = VismoCrypto::open(item.ciphertextB64, key);
            const auto plaintext = decodeJsonBytes<VismoPlaintext>(opened.value());
            const auto receipt = vismoReceipt(plaintext, *item.senderUserId, kNow);
            board.accept(receipt->location, kNow);
        }
        benchmark::DoNotOptimize(board.locations().size());
    }
    state.counters["target_ms"] = 25;
}

} // namespace

BENCHMARK(BM_Receive200)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
