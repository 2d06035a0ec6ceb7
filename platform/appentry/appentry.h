// SPDX-License-Identifier: MIT
#pragma once

#include "platform/appentry/entryrequest.h"

#include <QObject>

namespace qvn {

/// Where requests to open something reach the running app after it started: links and
/// system-search items from later launches (or, on a phone, from the system).
///
/// The app's own launch request is not repeated here: the program reads it from its command
/// line and handles it once its model exists.
///
/// Threads: main thread; `requested` is emitted there.
class AppEntry : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    /// Another launch asked the app to open `request` (or only to come to the front).
    void requested(const qvn::EntryRequest &request);
};

} // namespace qvn
