// SPDX-License-Identifier: MIT
#pragma once

#include "map/navcameracommand.h"

#include <QUuid>
#include <cmath>
#include <optional>

namespace qvn {

/// Lets each of the scene's camera commands through once (by its id), and says whether a
/// command's values can be applied at all; both map back ends apply what passes in their own
/// way. Main thread, like its coordinator.
class CameraCommandGate
{
public:
    /// `command` when it is a new one; null for none or one already let through.
    [[nodiscard]] const NavCameraCommand *pass(const std::optional<NavCameraCommand> &command)
    {
        if (!command || (m_last && *m_last == command->id))
            return nullptr;
        m_last = command->id;
        return &*command;
    }

    /// Whether every value the back ends read is finite: the two corners of a fit, else the
    /// centre, zoom and any bearing.
    [[nodiscard]] static bool isFinite(const NavCameraCommand &command)
    {
        const auto finite = [](NavLonLat p) { return std::isfinite(p.lon) && std::isfinite(p.lat); };
        if (command.fit && command.fit->size() == 2)
            return finite(command.fit->at(0)) && finite(command.fit->at(1));
        return finite(command.center) && std::isfinite(command.zoom)
            && (!command.bearing || std::isfinite(*command.bearing));
    }

private:
    std::optional<QUuid> m_last;
};

} // namespace qvn
