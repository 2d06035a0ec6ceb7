// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// Opens the app's page in the system settings, where the user can grant a permission the
/// app was refused. Fire and forget: nothing reports whether the user changed anything.
///
/// Threads: main thread. Ownership: the program owns one and hands out pointers.
class SystemSettings
{
public:
    virtual ~SystemSettings() = default;

    virtual void openAppSettings() = 0;
};

} // namespace qvn
