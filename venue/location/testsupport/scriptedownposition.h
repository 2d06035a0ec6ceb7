// SPDX-License-Identifier: MIT
#pragma once

#include "venue/location/ownpositionsource.h"

namespace qvn::testing {

/// An own position a test or headless tool sets directly. Each setter notifies only on a real
/// change; `campusSharing` records the last switch asked for. Main thread only.
class ScriptedOwnPosition final : public OwnPositionSource
{
    Q_OBJECT

public:
    using OwnPositionSource::OwnPositionSource;

    [[nodiscard]] std::optional<MyLocation> current() const override { return m_current; }
    [[nodiscard]] bool backgroundSampling() const override { return m_backgroundSampling; }
    [[nodiscard]] int sampleSeq() const override { return m_sampleSeq; }
    void setCampusSharing(bool enabled) override { m_campusSharing = enabled; }

    [[nodiscard]] std::optional<bool> campusSharing() const { return m_campusSharing; }

    void setCurrent(const std::optional<MyLocation> &location);
    void setBackgroundSampling(bool sampling);
    /// One background burst ended: `sampleSeq` rises by one.
    void endBurst();

private:
    std::optional<MyLocation> m_current;
    bool m_backgroundSampling = false;
    int m_sampleSeq = 0;
    std::optional<bool> m_campusSharing;
};

} // namespace qvn::testing
