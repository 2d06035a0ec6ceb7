// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"
#include "core/types/invitecode.h"
#include "core/types/navlonlat.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <optional>

namespace qvn {

class AppSettings;

/// Where the server is and how to pass its gateway. A plain value, read once per process
/// (`current()`) and copied freely.
///
/// The base URL is the "qvn.apiBaseOverride" setting when it holds an http(s) URL, else the
/// "QVNApiBaseURL" key, else the built-in default (the local development server). The keys
/// "QVNApiBaseURL", "QVNGatewayUser" and "QVNGatewayPassword" come from environment variables
/// of those names, else from "config.ini" next to the settings file. No credential is built in.
///
/// The map's keys come from the same places: "QVNTileBaseURL" (the vector-tile and glyph
/// service, an http(s) URL; default the base URL + "/tiles"), "QVNDefaultBuilding" (the
/// building whose floors the map shows first; default `CampusDefaults::buildingCode`) and
/// "QVNCampusCentre" ("LON,LAT" in degrees, where the map opens without an own position;
/// default the campus origin of `CampusDefaults`). "QVNCampusBoundingBox"
/// ("minLon,minLat,maxLon,maxLat" in degrees, bounds inclusive) is where a position without a
/// building still counts as on campus; unset, only positions with a building do. A value that
/// does not parse (not an http(s) URL; not finite numbers on the globe; a box whose minimum
/// exceeds its maximum; an empty code) is passed over with one warning and the default used;
/// an absent key uses the default silently.
///
/// Room photos come from the university's room-information service at "QVNRoomInfoBaseURL"
/// (an http(s) URL whose path the requests keep; unset: no photos are asked for), credited
/// with "QVNRoomPhotoCredit" (default `kDefaultRoomPhotoCredit`); the lunch deck's dish photos
/// with "QVNDishPhotoCredit" (default `kDefaultDishPhotoCredit`). "QVNSampleRoomCode" is the
/// room code the search suggests when a query found nothing (default `kDefaultSampleRoomCode`).
/// "QVNDefaultBuildingPoint" ("LON,LAT" in degrees) is where the default building is entered;
/// a text that is not two finite numbers on the globe counts as absent (no warning needed: the
/// building code alone still finds the building).
///
/// Invite links open the app under its own scheme (`kAppScheme`) or under the web address
/// "QVNInviteLinkURL" (an http(s) URL; its scheme, host, port and path must match exactly;
/// default the base URL + "/invite"); a value that is not an http(s) URL is passed over with
/// one warning.
///
/// "QVNCampusEmailDomain" is the university's e-mail domain that invites by e-mail go to
/// (lower-cased; a leading "@" or "." dropped; default `kDefaultCampusEmailDomain`).
///
/// "QVNSportsClubName" is the short name of the campus's sports association: a group whose
/// name holds it gets the sports picture (trimmed; unset or blank: no such keyword).
///
/// A direct route past the university portal carries the session token, so the app takes one
/// only on a host it was configured to trust: the base URL's host and the sibling hosts of the
/// same deployment listed in "QVNDirectRouteHosts" (comma-separated host names; an entry that
/// is not a plain host name is passed over with one warning).
///
/// "QVNPortalProviderOrigins" names the university sign-in's identity providers, the origins
/// ("https://login.example", comma- or space-separated) besides the API's own that the
/// portal's sign-in browser may show; unset, it shows the API's origin only. An entry that is
/// not an http(s) origin is passed over with one warning.
struct AppConfig
{
    /// The built-in server: the local development server.
    static constexpr const char *kDefaultBaseURL = "http://127.0.0.1:8787";
    static constexpr const char *kApiBaseURLKey = "QVNApiBaseURL";
    static constexpr const char *kGatewayUserKey = "QVNGatewayUser";
    static constexpr const char *kGatewayPasswordKey = "QVNGatewayPassword";
    static constexpr const char *kTileBaseURLKey = "QVNTileBaseURL";
    static constexpr const char *kDefaultBuildingKey = "QVNDefaultBuilding";
    static constexpr const char *kCampusCentreKey = "QVNCampusCentre";
    static constexpr const char *kCampusBoundingBoxKey = "QVNCampusBoundingBox";
    static constexpr const char *kCampusBuildingCodesKey = "QVNCampusBuildingCodes";
    static constexpr const char *kStudentPortalNameKey = "QVNStudentPortalName";
    static constexpr const char *kRoomInfoBaseURLKey = "QVNRoomInfoBaseURL";
    static constexpr const char *kRoomPhotoCreditKey = "QVNRoomPhotoCredit";
    static constexpr const char *kDefaultRoomPhotoCredit = "Photo: QHV room information service";
    static constexpr const char *kDishPhotoCreditKey = "QVNDishPhotoCredit";
    static constexpr const char *kDefaultDishPhotoCredit = "Dish photos: campus catering";
    static constexpr const char *kSampleRoomCodeKey = "QVNSampleRoomCode";
    static constexpr const char *kDefaultBuildingPointKey = "QVNDefaultBuildingPoint";
    static constexpr const char *kInviteLinkURLKey = "QVNInviteLinkURL";
    /// The scheme of the app's own links ("quorvane://invite?code=…").
    static constexpr const char *kAppScheme = "quorvane";
    static constexpr const char *kDirectRouteHostsKey = "QVNDirectRouteHosts";
    static constexpr const char *kPortalProviderOriginsKey = "QVNPortalProviderOrigins";
    static constexpr const char *kCampusOriginKey = "QVNCampusOrigin";
    static constexpr const char *kFreeScanLevelsKey = "QVNFreeScanLevels";
    static constexpr const char *kDefaultFreeLevelKey = "QVNDefaultFreeLevel";
    static constexpr const char *kCampusEmailDomainKey = "QVNCampusEmailDomain";
    static constexpr const char *kDefaultCampusEmailDomain = "qhv.example";
    static constexpr const char *kSportsClubNameKey = "QVNSportsClubName";
    /// A room of the sample campus, in the campus's room-code form.
    static constexpr const char *kDefaultSampleRoomCode = "HG 3.04";
    /// At most this many campus building codes are read.
    static constexpr int kMaxCampusBuildingCodes = 13;

    QUrl baseURL; ///< http(s), without trailing "/"
    std::optional<QString> gatewayUser;
    std::optional<QString> gatewayPassword;
    QUrl tileBaseURL; ///< http(s), without trailing "/"
    QString defaultBuildingCode; ///< never empty
    /// The default building's point (its entrance), degrees; none: not configured or unreadable.
    std::optional<NavLonLat> defaultBuildingPoint;
    NavLonLat campusCentre; ///< degrees, finite, on the globe
    std::optional<CampusBox> campusBox; ///< none: not configured

    /// The campus's bounding box; none when the deployment names none.
    [[nodiscard]] const std::optional<CampusBox> &campusBoundingBox() const { return campusBox; }
    /// The campus's building codes for reading timetable screenshots: upper-case letters only,
    /// at most 13, from a comma-separated text; entries of another form are dropped. Empty when
    /// not configured.
    QStringList campusBuildingCodes;
    /// The student portal's name in the hints for unreadable screenshots.
    QString studentPortalName = QStringLiteral("student portal");
    /// The room-information service; none: room photos are never requested.
    std::optional<QUrl> roomInfoBaseURL;
    /// The credit line under a room photo.
    QString roomPhotoCredit = QLatin1String(kDefaultRoomPhotoCredit);
    /// The credit line under the lunch deck's dish photos ("QVNDishPhotoCredit").
    QString dishPhotoCredit = QLatin1String(kDefaultDishPhotoCredit);
    /// The example room code the search suggests when nothing matched ("QVNSampleRoomCode").
    QString sampleRoomCode = QLatin1String(kDefaultSampleRoomCode);
    /// The university's e-mail domain: lower case, without "@" or leading dot, never empty.
    QString campusEmailDomain = QLatin1String(kDefaultCampusEmailDomain);
    /// The campus sports association's short name ("QVNSportsClubName"); empty: none.
    QString sportsClubName;
    /// The web address invites are shared under ("QVNInviteLinkURL"); none: the base URL +
    /// "/invite".
    std::optional<QUrl> inviteLinkURL;

    /// Hosts besides the base URL's on which a direct route may lie, lower-case.
    QStringList directRouteHosts;
    /// The identity providers' origins (scheme, host, port; no path), in the given order.
    QList<QUrl> portalProviderOrigins;

    /// The origin of the campus local frame ("QVNCampusOrigin", "LON,LAT" in degrees): where
    /// contribution, placement and AR coordinates are measured from. Default the built-in
    /// `CampusDefaults` origin; an unreadable value is passed over with one warning.
    NavLonLat campusOrigin;
    /// The levels a free scan offers, lowest first ("QVNFreeScanLevels", comma-separated level
    /// identifiers; blank entries dropped). Empty when not configured.
    QStringList freeScanLevels;
    /// The level a free scan starts on ("QVNDefaultFreeLevel"): that entry when it is one of
    /// `freeScanLevels`, else the seventh level, else the last; empty without levels.
    QString defaultFreeLevel;

    /// Where invite links that open the app may come from: the app's scheme and
    /// `inviteLinkURL` (or its default).
    [[nodiscard]] InviteLinkSources inviteLinkSources() const;

    /// Builds a configuration from the override setting's text and the configuration keys.
    /// Pure; an unusable URL text is passed over.
    [[nodiscard]] static AppConfig make(
        const QString &apiBaseOverride, const QHash<QString, QString> &configKeys);
    /// The configuration keys: environment variables win over the config file's entries.
    [[nodiscard]] static QHash<QString, QString> readConfigKeys(
        const QString &configFilePath, const QProcessEnvironment &environment);
    /// "config.ini" beside the default settings file.
    [[nodiscard]] static QString defaultConfigFilePath();
    /// Reads the configuration from the given settings, the default config file and the
    /// process environment.
    [[nodiscard]] static AppConfig load(const AppSettings &settings);
    /// The process's configuration, loaded on first use from the default settings.
    [[nodiscard]] static const AppConfig &current();

    /// "Basic " + Base64(user ":" password); nothing unless both are configured.
    [[nodiscard]] std::optional<QString> basicAuthorization() const;

    /// An http(s) URL text unchanged; any other text as a server path under the base URL
    /// (one "/" between); nothing when no valid URL results.
    [[nodiscard]] std::optional<QUrl> resolveURL(const QString &text) const;

    /// The real-time relay: the direct base URL when given (it is only given while that route
    /// is reachable), else the base URL, with ws/wss and "/rt/connection/websocket" appended.
    [[nodiscard]] QUrl realtimeURL(const std::optional<QUrl> &directBaseURL = std::nullopt) const;

    /// True when a direct route on `host` may carry the token: the base URL's host or one of
    /// `directRouteHosts` (letter case ignored). An empty host is never allowed.
    [[nodiscard]] bool allowsDirectRouteHost(const QString &host) const;

    /// True when credentials may go to `url`: same scheme, host and port as the base URL or the
    /// given direct base URL. Anything else (another host, plain http while the base is https,
    /// another port) gets no credentials.
    [[nodiscard]] bool sendsCredentialsTo(
        const QUrl &url, const std::optional<QUrl> &directBaseURL = std::nullopt) const;

    friend bool operator==(const AppConfig &, const AppConfig &) = default;
};

/// An http(s) origin ("scheme://host[:port]", a trailing "/" allowed); nothing for any other
/// text, a path, query, fragment or user name included.
[[nodiscard]] std::optional<QUrl> parseWebOrigin(const QString &text);

/// An http or https URL with a host, trailing "/" removed; nothing for any other text.
[[nodiscard]] std::optional<QUrl> parseServerBaseURL(const QString &text);

/// "LON,LAT" in degrees (spaces around either number allowed): two finite numbers with
/// |lon| <= 180 and |lat| <= 90; nothing for any other text.
[[nodiscard]] std::optional<NavLonLat> parseLonLat(const QString &text);

} // namespace qvn
