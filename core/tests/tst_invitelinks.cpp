// SPDX-License-Identifier: MIT
// Which links that open the app carry an invite: only the app's own scheme and the configured
// invite address do; everything else, however much it looks like an invite, is no invite.
#include "core/appconfig.h"
#include "core/invitelinkurl.h"
#include "core/types/invitecode.h"

#include <QtTest>

using namespace qvn;

namespace {

// Builds an invite with just a code and an optional link, leaving the last field empty.
InviteDTO invite(const QString &code, std::optional<QString> url)
{
    return InviteDTO { code, std::move(url), std::nullopt };
}

} // namespace

// Covers both directions: reading a code out of an opened link, and producing the link to share
// for an invite. Reading goes through AppConfig::make() and inviteLinkSources(), so the tests also
// fix how the configured address is normalised and what replaces it when it is absent or unusable.
// The tables hold mostly near misses, each differing from a valid link in one respect.
class TestInviteLinks : public QObject
{
    Q_OBJECT

private slots:
    void recognised_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("code"); // empty: no invite

        QTest::newRow("own scheme, query") << "quorvane://invite?code=ABCD2345"
                                           << "ABCD2345";
        QTest::newRow("own scheme, path") << "quorvane://invite/WXYZ6789"
                                          << "WXYZ6789";
        // When both places carry a code, the query parameter is taken and the path segment
        // ignored.
        QTest::newRow("own scheme, query wins") << "quorvane://invite/WXYZ6789?code=ABCD2345"
                                                << "ABCD2345";
        // Scheme and host are compared without regard to case, while the code itself is returned
        // as written.
        QTest::newRow("own scheme, upper case") << "QUORVANE://INVITE?code=ABCD2345"
                                                << "ABCD2345";
        QTest::newRow("configured host, query") << "https://quorvane.example/join/invite?code=K2K2K2K2&utm=x"
                                                << "K2K2K2K2";
        // A trailing slash after the code does not count as a further segment.
        QTest::newRow("configured host, path") << "https://quorvane.example/join/invite/K2K2K2K2/"
                                               << "K2K2K2K2";
        // The default port of https and the upper-case host name the same address as the
        // configured one.
        QTest::newRow("configured host, default port") << "https://QUORVANE.example:443/join/invite?code=K2"
                                                       << "K2";

        QTest::newRow("foreign host") << "https://evil.example/join/invite?code=K2K2K2K2"
                                      << "";
        QTest::newRow("look-alike host") << "https://quorvane.example.evil.example/join/invite?code=K2"
                                         << "";
        // Everything before the @ is user info, so the real host is the one after it, although the
        // link begins with the right name.
        QTest::newRow("user info") << "https://quorvane.example@evil.example/join/invite?code=K2"
                                   << "";
        // User info rules a link out even when the host is the configured one.
        QTest::newRow("user info on the right host") << "https://me@quorvane.example/join/invite?code=K2"
                                                     << "";
        QTest::newRow("other port") << "https://quorvane.example:8443/join/invite?code=K2"
                                    << "";
        QTest::newRow("other path") << "https://quorvane.example/help/invite?code=K2"
                                    << "";
        // The path is matched by whole segments: "invites" begins with "invite" but is a different
        // segment.
        QTest::newRow("path only starts alike") << "https://quorvane.example/join/invites/K2"
                                                << "";
        QTest::newRow("foreign scheme") << "evil://invite?code=ABCD2345"
                                        << "";
        QTest::newRow("plain http for https") << "http://quorvane.example/join/invite?code=K2"
                                              << "";
        QTest::newRow("own scheme, other host") << "quorvane://navigate?code=ABCD2345"
                                                << "";
        // For the app's own scheme "invite" has to be the host; as a later path segment it means
        // nothing.
        QTest::newRow("own scheme, invite further down") << "quorvane://settings/invite/ABCD2345"
                                                         << "";
        QTest::newRow("plain text containing invite") << "invite ABCD2345"
                                                      << "";
        QTest::newRow("text with invite and code") << "please invite me?code=ABCD2345"
                                                   << "";

        QTest::newRow("malformed: no code") << "quorvane://invite"
                                            << "";
        QTest::newRow("malformed: empty code") << "quorvane://invite?code="
                                               << "";
        QTest::newRow("malformed: two segments") << "quorvane://invite/AB/CD"
                                                 << "";
        // %20 decodes to a space, which a code may not contain. The check thus applies to the
        // decoded text.
        QTest::newRow("malformed: space in code") << "quorvane://invite?code=AB%20CD"
                                                  << "";
        QTest::newRow("malformed: emoji code") << "quorvane://invite?code=%F0%9F%98%80"
                                               << "";
        // A code of 65 characters is already too long, even though each of them is allowed.
        QTest::newRow("malformed: overlong code") << "quorvane://invite?code=" + QString(65, u'A') << "";
        // Ports end at 65535, so QUrl treats the whole link as invalid.
        QTest::newRow("malformed: port out of range") << "https://quorvane.example:99999/join/invite?code=K2"
                                                      << "";
        QTest::newRow("malformed: empty") << ""
                                          << "";
    }
    void recognised()
    {
        QFETCH(QString, link);
        QFETCH(QString, code);
        // The configured address ends in a slash while the links in the table do not. Both forms
        // have to match, so the slash must not count.
        const AppConfig config = AppConfig::make(QStringLiteral("https://api.example"),
            { { AppConfig::kInviteLinkURLKey, QStringLiteral("https://quorvane.example/join/invite/") } });
        const std::optional<QString> found = inviteCodeFromLink(QUrl(link), config.inviteLinkSources());
        // An empty expected code stands for no invite at all, which must come back as nullopt and
        // not as an empty string.
        QCOMPARE(found, code.isEmpty() ? std::nullopt : std::optional(code));
    }

    // Without a usable configured address, the invite address is "invite" below the base URL,
    // including the base's own path "/v1". An unusable value is treated like an absent one and its
    // own links are not accepted.
    void inviteAddressDefaultsToTheServer_data()
    {
        QTest::addColumn<QString>("configured"); // null: key absent
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("invite");
        QTest::newRow("absent: under the base URL")
            << QString() << "https://api.example/v1/invite?code=K2" << true;
        // The host is right but "/v1" is missing, so the link is not below the base URL.
        QTest::newRow("absent: not at the host root")
            << QString() << "https://api.example/invite?code=K2" << false;
        QTest::newRow("unusable: under the base URL") << "ftp://x.example/invite"
                                                      << "https://api.example/v1/invite/K2" << true;
        QTest::newRow("unusable: not taken") << "ftp://x.example/invite"
                                             << "ftp://x.example/invite/K2" << false;
    }
    void inviteAddressDefaultsToTheServer()
    {
        QFETCH(QString, configured);
        QFETCH(QString, link);
        QFETCH(bool, invite);
        QHash<QString, QString> keys;
        // A null QString leaves the key out of the table altogether, which is a different case
        // from a key with an empty value.
        if (!configured.isNull())
            keys.insert(AppConfig::kInviteLinkURLKey, configured);
        const AppConfig config = AppConfig::make(QStringLiteral("https://api.example/v1"), keys);
        QCOMPARE(inviteCodeFromLink(QUrl(link), config.inviteLinkSources()).has_value(), invite);
    }

    // An invite's own link wins; a server path is resolved; else the app's link for the code.
    void inviteURL_data()
    {
        QTest::addColumn<std::optional<InviteDTO>>("invite");
        QTest::addColumn<QString>("url");
        QTest::newRow("none") << std::optional<InviteDTO>() << "";
        // A complete link is returned unchanged, query included, even though its host is neither
        // the server nor the configured invite address.
        QTest::newRow("full link") << std::optional(invite("K1", "https://qhv.example/i/K1?x=1"))
                                   << "https://qhv.example/i/K1?x=1";
        QTest::newRow("app link") << std::optional(invite("K1", "quorvane://invite?code=K1"))
                                  << "quorvane://invite?code=K1";
        // The server path is appended to the base URL and keeps its "/api" part; the next row
        // gives the same result without the leading slash.
        QTest::newRow("server path") << std::optional(invite("K1", "/i/K1")) << "http://127.0.0.1:9/api/i/K1";
        QTest::newRow("path without slash")
            << std::optional(invite("K1", "i/K1")) << "http://127.0.0.1:9/api/i/K1";
        QTest::newRow("no url") << std::optional(invite("AB12", std::nullopt))
                                << "quorvane://invite?code=AB12";
        // A code cannot add query parameters of its own.
        QTest::newRow("code with &") << std::optional(invite("a&b=c d", std::nullopt))
                                     << "quorvane://invite?code=a%26b%3Dc%20d";
    }
    void inviteURL()
    {
        QFETCH(std::optional<InviteDTO>, invite);
        QFETCH(QString, url);
        // No invite address is configured here and only the base URL is set, as the expected links
        // need nothing more.
        AppConfig config;
        config.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9/api"));
        const auto got = inviteLinkURL(invite, config);
        // FullyEncoded keeps escapes such as %20 visible; the default form would show a space and
        // hide whether the code was encoded. A missing link becomes a null string, which compares
        // equal to the empty text of the first row.
        QCOMPARE(got ? got->toString(QUrl::FullyEncoded) : QString(), url);
    }
};

QTEST_GUILESS_MAIN(TestInviteLinks)
#include "tst_invitelinks.moc"
