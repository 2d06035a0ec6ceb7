// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace qvn {

/// One time-stamped sensor sample on its way to the fusion engine. Every kind carries its
/// time `t` (seconds on the engine's clock) and uses the payload fields listed per kind;
/// the others stay 0. Trivially copyable, so queuing one never allocates.
struct FusionSample
{
    enum class Kind : uint8_t {
        Accel, ///< a: vertical user acceleration, m/s², positive up
        Heading, ///< deg: compass degrees clockwise from north; accuracy: degrees
        Altitude, ///< m: relative barometric altitude, metres
        Pedometer, ///< total: cumulative step count
        Gps, ///< lat, lon: degrees; accuracy: horizontal, metres
    };

    Kind kind = Kind::Accel;
    double t = 0;
    double a = 0;
    double deg = 0;
    double m = 0;
    double lat = 0;
    double lon = 0;
    double accuracy = 0;
    int64_t total = 0;

    [[nodiscard]] static FusionSample accel(double t, double a) { return { Kind::Accel, t, a }; }
    [[nodiscard]] static FusionSample heading(double t, double deg, double accuracy)
    {
        FusionSample s { Kind::Heading, t };
        s.deg = deg;
        s.accuracy = accuracy;
        return s;
    }
    [[nodiscard]] static FusionSample altitude(double t, double m)
    {
        FusionSample s { Kind::Altitude, t };
        s.m = m;
        return s;
    }
    [[nodiscard]] static FusionSample pedometer(double t, int64_t total)
    {
        FusionSample s { Kind::Pedometer, t };
        s.total = total;
        return s;
    }
    [[nodiscard]] static FusionSample gps(double t, double lat, double lon, double accuracy)
    {
        FusionSample s { Kind::Gps, t };
        s.lat = lat;
        s.lon = lon;
        s.accuracy = accuracy;
        return s;
    }

    /// True when the time and every payload value of this kind are finite numbers.
    [[nodiscard]] bool isFinite() const;

    friend bool operator==(const FusionSample &, const FusionSample &) = default;
};

} // namespace qvn
