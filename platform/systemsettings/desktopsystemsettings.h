// SPDX-License-Identifier: MIT
#pragma once

#include "platform/systemsettings/systemsettings.h"

#include <QString>
#include <QStringList>

namespace qvn {

/// A desktop has no per-app settings page; the nearest is its settings application. The first
/// one of the known desktops' settings programs found on the search path is started on its
/// own (no shell, not waited for); without one the request is only logged.
class DesktopSystemSettings : public SystemSettings
{
public:
    /// The settings programs looked for, in this order.
    static const QStringList kPrograms;

    /// `searchPaths` empty: the system's PATH.
    explicit DesktopSystemSettings(QStringList searchPaths = {});

    void openAppSettings() override;

    /// The full path of the program `openAppSettings` starts; empty when none is installed.
    [[nodiscard]] QString program() const;

private:
    QStringList m_searchPaths;
};

} // namespace qvn
