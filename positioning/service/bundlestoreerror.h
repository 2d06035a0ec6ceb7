// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace qvn {

/// What the bundle store throws. The description is the text shown.
class BundleStoreError : public std::exception
{
public:
    enum class Kind {
        Http, ///< "HTTP <status> for <location>" (status 0: no HTTP answer)
        NoBundle, ///< "No positioning bundle for <building> yet"
        OfflineNoCache, ///< "Offline and no cached positioning bundle for <building>"
        Transport, ///< the network's own description (no connection, time-out…)
        BadData, ///< a manifest or bundle that cannot be read; the reader's text
        UnsafeLocation, ///< "Refused bundle location <location>": a name that would leave the cache
        Redirected, ///< "Refused the redirect of <location> (HTTP <status>)": redirects are never followed
        TooLarge, ///< "<location> is larger than <cap>": the answer was stopped unread
    };

    BundleStoreError(Kind kind, QString subject, int status = 0);

    [[nodiscard]] static BundleStoreError http(const QString &location, int status)
    {
        return { Kind::Http, location, status };
    }
    [[nodiscard]] static BundleStoreError noBundle(const QString &building)
    {
        return { Kind::NoBundle, building };
    }
    [[nodiscard]] static BundleStoreError offlineNoCache(const QString &building)
    {
        return { Kind::OfflineNoCache, building };
    }
    [[nodiscard]] static BundleStoreError redirected(const QString &location, int status)
    {
        return { Kind::Redirected, location, status };
    }
    /// `limit` is the cap as shown ("64 MB").
    [[nodiscard]] static BundleStoreError tooLarge(const QString &location, const QString &limit)
    {
        return { Kind::TooLarge, QStringLiteral("%1 is larger than %2").arg(location, limit) };
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString &subject() const { return m_subject; }
    [[nodiscard]] QString description() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_subject;
    int m_status;
    std::string m_what;
};

} // namespace qvn
