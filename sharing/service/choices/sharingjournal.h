// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvn {

/// One sharing change for the server: these targets, on or off ("enabled"), as one update.
struct SharingPush
{
    QStringList userIds;
    QStringList groupIds;
    bool enabled = false;
    /// Made by the master switch (the whole state), not by one target's switch.
    bool master = false;
    /// Whose change it is; none: made while nobody was signed in, so the next user's.
    std::optional<QString> owner;

    friend bool operator==(const SharingPush &, const SharingPush &) = default;
};

/// The sharing changes the server has not confirmed yet, oldest first. Kept in the settings
/// ("qvn.vismo.pending", as JSON) so that a change the server did not take (no network, an
/// error answer, the app ended first) is sent again later, and so that the server's answer at
/// start cannot undo it meanwhile. A plain value; not thread-safe.
class SharingJournal
{
public:
    static constexpr const char *kKey = "qvn.vismo.pending";

    /// The stored text: empty gives an empty journal; anything that does not read as a journal
    /// gives none and `error` says why.
    [[nodiscard]] static std::optional<SharingJournal> fromJson(const QByteArray &json, QString *error);
    [[nodiscard]] QByteArray toJson() const;

    [[nodiscard]] bool isEmpty() const { return m_pushes.isEmpty(); }
    [[nodiscard]] const QList<SharingPush> &pushes() const { return m_pushes; }
    [[nodiscard]] const SharingPush &front() const { return m_pushes.front(); }
    void append(SharingPush push) { m_pushes.append(std::move(push)); }
    /// Removes the oldest change when it is still `sent` (it may have been dropped meanwhile).
    void confirm(const SharingPush &sent);

    /// At sign-in of `userId`: another user's changes are dropped (they must never go out under
    /// this user's session); changes made while nobody was signed in become this user's. True
    /// when anything changed.
    bool adoptFor(const QString &userId);
    /// Drops the changes of `userId` (their choices were reset). True when any went.
    bool forget(const QString &userId);

    /// The users and groups some pending change names: for them the phone's choice stands.
    [[nodiscard]] QSet<QString> userIds() const;
    [[nodiscard]] QSet<QString> groupIds() const;
    /// Whether a pending change came from the master switch: then the phone's switch stands.
    [[nodiscard]] bool holdsMaster() const;

private:
    QList<SharingPush> m_pushes;
};

} // namespace qvn
