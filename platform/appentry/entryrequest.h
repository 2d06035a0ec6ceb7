// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvn {

/// What one launch of the app asks the app to open: a link ("quorvane://invite?code=…" or a web
/// link), an item of the system search (its identifier), or nothing beyond bringing the app up.
///
/// Between two launches it travels as one small JSON object: {"link": "<url>"},
/// {"search_item": "<id>"} or {} — at most `kMaxMessageBytes`.
struct EntryRequest
{
    enum class Kind { Activate, Link, SearchItem };

    Kind kind = Kind::Activate;
    QString value; ///< the link's URL text or the item identifier; empty for Activate

    /// Largest encoded request a running instance reads; longer messages are dropped unread.
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;

    [[nodiscard]] static EntryRequest link(const QString &url) { return { Kind::Link, url }; }
    [[nodiscard]] static EntryRequest searchItem(const QString &id) { return { Kind::SearchItem, id }; }

    /// The request of a command line: `--search-item ID` (its value, `searchItemId`) wins; else
    /// the first positional argument that is a URL with a scheme; else Activate.
    [[nodiscard]] static EntryRequest fromCommandLine(
        const QStringList &positional, const QString &searchItemId);

    [[nodiscard]] QByteArray encode() const;
    /// The request in `message`; nothing when it is not one: not a JSON object, over
    /// `kMaxMessageBytes`, a value that is not a non-empty text, both keys at once, or a link
    /// that is not a URL with a scheme. Keys it does not know are ignored.
    [[nodiscard]] static std::optional<EntryRequest> decode(const QByteArray &message);

    friend bool operator==(const EntryRequest &, const EntryRequest &) = default;
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::EntryRequest)
