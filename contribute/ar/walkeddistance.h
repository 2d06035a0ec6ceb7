// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <utility>

namespace qvn {

/// The horizontal distance walked between normally tracked camera positions: each step below
/// 1.0 m is added; a longer one is a tracking jump and adds nothing. A break (loss, failure,
/// interruption) forgets the previous position, so counting resumes with the next one. Plain
/// value; no allocation.
class WalkedDistance
{
public:
    void add(float x, float z);
    void breakTrack() { m_last.reset(); }
    void resetMark() { m_walked = 0; }
    void reset()
    {
        m_last.reset();
        m_walked = 0;
    }
    [[nodiscard]] double walked() const { return m_walked; }

private:
    std::optional<std::pair<float, float>> m_last;
    double m_walked = 0;
};

} // namespace qvn
