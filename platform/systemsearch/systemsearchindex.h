// SPDX-License-Identifier: MIT
#pragma once

#include "platform/systemsearch/systemsearchitem.h"

#include <functional>
#include <optional>

namespace qvn {

/// The device's system search index, where the app puts entries the user can find outside the
/// app. Entries outlive the app's runs.
///
/// Threads: the calls may be made from any thread; implementations serialise them. Completion
/// handlers run on a thread of the implementation's choosing (copy what they need and hop to
/// the main thread themselves). Ownership: the app owns one index and hands out references.
class SystemSearchIndex
{
public:
    /// Text of a failure, or nothing on success.
    using Completion = std::function<void(std::optional<QString> error)>;

    virtual ~SystemSearchIndex() = default;

    /// False where the device offers no system search.
    [[nodiscard]] virtual bool isIndexingAvailable() const = 0;
    /// Removes every entry of the domain.
    virtual void deleteDomain(const QString &domain, Completion done) = 0;
    /// Adds or replaces (by unique identifier) the entries, all at once.
    virtual void indexItems(const QList<SystemSearchItem> &items, Completion done) = 0;
    /// The entries now held, in insertion order (for tools and tests).
    [[nodiscard]] virtual QList<SystemSearchItem> items() const = 0;
};

} // namespace qvn
