// SPDX-License-Identifier: MIT
// Sending speed target: one upload's sealing for 20 recipients with 3 keys each and 2 records
// (an arrival and a position: 120 envelopes) costs at most 1.2 times 120 bare seals of the same
// bytes to the same keys, so the fan-out (Base64 and key decoding, one encoding per record,
// the item list) adds no more than a fifth to the cryptography. The check times both in turn,
// keeps the best run of each, and reports an error when the ratio is over the target.
#include "sharing/crypto/base64.h"
#include "sharing/crypto/vismocrypto.h"
#include "sharing/crypto/x25519privatekey.h"
#include "sharing/vismoplaintextcodec.h"
#include "sharing/vismosealer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <limits>

using namespace qvn;

namespace {

constexpr int kRecipients = 20;
constexpr int kKeysEach = 3;
constexpr double kTargetRatio = 1.2;

struct FanOut
{
    QList<DeviceKeyDTO> keys;
    QList<X25519PublicKey> publicKeys;
    QList<VismoPlaintext> plaintexts;
    QList<QByteArray> encoded;
};

const FanOut &fanOut()
{
    static const FanOut made = [] {
        FanOut f;
        for (int i = 0; i < kRecipients * kKeysEach; ++i) {
            const X25519PublicKey key = X25519PrivateKey::generate().value().publicKey();
            f.publicKeys.append(key);
            f.keys.append(DeviceKeyDTO { QStringLiteral("dev-%1").arg(i), Base64::encode(key.view()) });
        }
        VismoPlaintext arrival;
        arrival.building = QStringLiteral("HG");
        arrival.ts = 1'800'000'000.25;
        arrival.event = QStringLiteral("arrived");
        VismoPlaintext position;
        position.lon = 7.43891;
        position.lat = 46.95102;
        position.levelId = QStringLiteral("QHV.HG.1");
        position.building = QStringLiteral("HG");
        position.accuracyM = 4.5;
        position.poseId = QStringLiteral("idle");
        position.ts = 1'800'000'000.25;
        f.plaintexts = { arrival, position };
        for (const VismoPlaintext &plaintext : std::as_const(f.plaintexts))
            f.encoded.append(*VismoPlaintextCodec::encode(plaintext));
        return f;
    }();
    return made;
}

void sealBare(const FanOut &f)
{
    for (const X25519PublicKey &key : f.publicKeys)
        for (const QByteArray &bytes : f.encoded)
            benchmark::DoNotOptimize(VismoCrypto::seal(bytes, key).value());
}

/// Nanoseconds of one call of `fn`, timed on its own.
template <typename Fn> double nanosOf(Fn fn)
{
    QElapsedTimer timer;
    timer.start();
    fn();
    return double(timer.nsecsElapsed());
}

void BM_SealFanOut(benchmark::State &state)
{
    const FanOut &f = fanOut();
    if (VismoSealer::sealAll(f.keys, f.plaintexts).size() != kRecipients * kKeysEach * 2) {
        state.SkipWithError("not every item was sealed");
        return;
    }
    // The two alternate and each keeps its best run, so load on a shared machine and a cold
    // start weigh on neither side alone.
    double fanOutNs = std::numeric_limits<double>::infinity();
    double bareNs = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 15; ++round) {
        fanOutNs = std::min(
            fanOutNs, nanosOf([&] { benchmark::DoNotOptimize(VismoSealer::sealAll(f.keys, f.plaintexts)); }));
        bareNs = std::min(bareNs, nanosOf([&] { sealBare(f); }));
    }
    const double ratio = fanOutNs / bareNs;
    state.counters["fanout_ms"] = fanOutNs / 1e6;
    state.counters["bare_120_ms"] = bareNs / 1e6;
    state.counters["ratio"] = ratio;
    state.counters["target_ratio"] = kTargetRatio;
    if (ratio > kTargetRatio) {
        std::fprintf(stderr, "sealing fan-out %.2f times 120 bare seals\n", ratio);
        state.SkipWithError("sealing fan-out over 1.2 times the bare seals");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(VismoSealer::sealAll(f.keys, f.plaintexts));
}

void BM_Seal120Bare(benchmark::State &state)
{
    const FanOut &f = fanOut();
    for (auto _ : state)
        sealBare(f);
}

} // namespace

BENCHMARK(BM_SealFanOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Seal120Bare)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
