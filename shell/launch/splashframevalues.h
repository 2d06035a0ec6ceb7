// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// What one frame of the launch splash shows, worked out from the time alone
/// (`SplashTimeline::frameValues`) and drawn by `LockupDrawing`. Lengths are in the pin's design
/// units (its 32 x 32 box), times in seconds.
struct SplashFrameValues
{
    /// Seconds since the animation started, never below 0.
    double elapsed = 0;
    /// Fill of the mark, 0 (empty) to 1 (full).
    double level = 0;
    /// Amplitude of the liquid's waves.
    double waveAmplitude = 0;
    /// Slope of the liquid surface (height per unit of width) about `tiltPivot` (an x).
    double tilt = 0;
    double tiltPivot = 40;
    /// Weight of the filled look against the unfilled one (1 = filled).
    double reveal = 1;
    /// Strength of the mark's highlight, 0 to 1.
    double shine = 0;
    /// Scale of the pin about the middle of its box.
    double markScale = 1;
    /// Opacity of the whole lockup.
    double opacity = 0;
};

} // namespace qvn
