// SPDX-License-Identifier: MIT
// Seal + open of a 200-byte location message, next to the sum of the primitives that one seal
// and one open need (three X25519 scalar multiplications: ephemeral key, encapsulation,
// decapsulation; the HKDF extract and expand steps of both sides; one ChaCha20-Poly1305 seal and
// open). The ratio of the two is printed after the run; the composition should cost at most
// 1.2 times its primitives. One derivation at 600000 PBKDF2 rounds is reported as well.
#include "sharing/crypto/aead.h"
#include "sharing/crypto/hkdf.h"
#include "sharing/crypto/keyderivation.h"
#include "sharing/crypto/vismocrypto.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace qvn;

namespace {

constexpr int kMessageSize = 200;
// One side of base-mode HPKE: ExtractAndExpand (1 extract, 1 expand) and the key schedule
// (psk_id_hash, info_hash and secret: 3 extracts; key and base_nonce: 2 expands).
constexpr int kExtractsPerSide = 4;
constexpr int kExpandsPerSide = 3;

const X25519PrivateKey &recipient()
{
    static const auto key = X25519PrivateKey::fromRaw(QByteArray(32, '\x42'));
    return *key;
}

void BM_SealOpen200(benchmark::State &state)
{
    const QByteArray message(kMessageSize, 'm');
    const X25519PrivateKey &key = recipient();
    for (auto _ : state) {
        const auto envelope = VismoCrypto::seal(message, key.publicKey());
        const auto opened = VismoCrypto::open(envelope.value(), key);
        benchmark::DoNotOptimize(opened.ok());
    }
}
BENCHMARK(BM_SealOpen200);

void BM_PrimitivesOfSealOpen200(benchmark::State &state)
{
    const QByteArray message(kMessageSize, 'm');
    const X25519PrivateKey &key = recipient();
    const QByteArray label(40, 'l'); // about the size of the labelled HKDF inputs
    QByteArray sealed(kMessageSize + 16, '\0');
    QByteArray plain(kMessageSize, '\0');
    for (auto _ : state) {
        const auto ephemeral = X25519PrivateKey::generate(); // 1: ephemeral key pair
        const auto senderDh = ephemeral.value().agree(key.publicKey()); // 2: encapsulation
        const auto recipientDh = key.agree(ephemeral.value().publicKey()); // 3: decapsulation
        benchmark::DoNotOptimize(recipientDh.has_value());
        for (int i = 0; i < 2 * kExtractsPerSide; ++i) {
            const auto prk = Hkdf::extract({}, { label, senderDh->view() });
            benchmark::DoNotOptimize(prk.has_value());
        }
        const auto prk = Hkdf::extract({}, { label });
        for (int i = 0; i < 2 * kExpandsPerSide; ++i) {
            const auto okm = Hkdf::expand<32>(*prk, { label, label });
            benchmark::DoNotOptimize(okm.has_value());
        }
        const QByteArray nonce(12, 'n');
        const bool ok = Aead::seal(Aead::Algorithm::chacha20Poly1305, senderDh->view(), nonce, {}, message,
                            reinterpret_cast<std::uint8_t *>(sealed.data()))
            && Aead::open(Aead::Algorithm::chacha20Poly1305, senderDh->view(), nonce, {}, sealed,
                reinterpret_cast<std::uint8_t *>(plain.data()));
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_PrimitivesOfSealOpen200);

void BM_Derive600000(benchmark::State &state)
{
    for (auto _ : state) {
        const auto master = KeyDerivation::passwordMaster(
            QStringLiteral("alice"), QStringLiteral("correct horse"), KeyDerivation::kRounds);
        const auto keys = KeyDerivation::Keys::fromMaster(master.value());
        benchmark::DoNotOptimize(keys.has_value());
    }
}
BENCHMARK(BM_Derive600000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Console output as usual, plus the per-iteration times kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    [[nodiscard]] double seconds(const std::string &name) const
    {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double composed = reporter.seconds("BM_SealOpen200");
    const double primitives = reporter.seconds("BM_PrimitivesOfSealOpen200");
    if (composed > 0 && primitives > 0) {
        const double ratio = composed / primitives;
        std::printf("seal+open / primitives = %.3f (%.1f us / %.1f us; target <= 1.2)%s\n", ratio,
            composed * 1e6, primitives * 1e6, ratio <= 1.2 ? "" : "  ABOVE TARGET");
    }
    benchmark::Shutdown();
    return 0;
}
