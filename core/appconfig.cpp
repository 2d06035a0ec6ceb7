// SPDX-License-Identifier: MIT
#include "core/appconfig.h"

#include "core/appsettings.h"
#include "core/logging.h"
#include "core/types/campusdefaults.h"
#include "core/urlpath.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <cmath>

namespace qvn {

// Turns configuration texts into one AppConfig value and answers where requests and credentials
// may go. On first use current() runs load, which takes the override from the settings, collects
// the keys through readConfigKeys and hands both to make. There the small parse functions check
// the texts, and an unusable one leaves a default or no value. The base URL must be settled first,
// because the default tile address is derived from it. The const methods then build addresses and
// the authorization text from the finished value, or compare hosts and origins with it.
std::optional<QUrl> parseServerBaseURL(const QString &text)
{
    QString trimmed = text.trimmed();
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const QUrl url(trimmed, QUrl::StrictMode);
    // Paths are appended to this URL as text, so a query or fragment would end up in front of
    // them. User info is refused as well; the gateway's login has keys of its own.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https")
        || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> parseWebOrigin(const QString &text)
{
    const std::optional<QUrl> url = parseServerBaseURL(text);
    if (!url || !url->path().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<NavLonLat> parseLonLat(const QString &text)
{
    const QStringList parts = text.split(u',');
    // A decimal comma is not understood: "7,44,46,95" splits into four parts and is refused,
    // "7.44, 46.95" gives lon 7.44 and lat 46.95.
    if (parts.size() != 2)
        return std::nullopt;
    bool lonOk = false, latOk = false;
    const double lon = parts[0].trimmed().toDouble(&lonOk);
    const double lat = parts[1].trimmed().toDouble(&latOk);
    if (!lonOk || !latOk || !std::isfinite(lon) || !std::isfinite(lat) || std::abs(lon) > 180
        || std::abs(lat) > 90) {
        return std::nullopt;
    }
    return NavLonLat { lon, lat };
}

namespace {

/// A host name as a URL would carry it: letters, digits, "-" and "." (or an IPv4 address), no
/// scheme, port, path or wildcard.
bool isPlainHostName(const QString &text)
{
    if (text.isEmpty() || text.startsWith(u'.') || text.endsWith(u'.'))
        return false;
    const bool characters = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    });
    // The round trip catches what the character test cannot: a text QUrl rejects gives an empty
    // host, and one it rewrites no longer equals the input. Upper case already fails above, so
    // callers lower-case first.
    return characters && QUrl(QStringLiteral("https://") + text).host() == text;
}

} // namespace

AppConfig AppConfig::make(const QString &apiBaseOverride, const QHash<QString, QString> &configKeys)
{
    AppConfig config;
    // An override that does not parse, the empty text included, falls through to the key and then
    // to the built-in address. These steps log nothing.
    if (auto url = parseServerBaseURL(apiBaseOverride))
        config.baseURL = *url;
    else if (auto configured = parseServerBaseURL(configKeys.value(QLatin1String(kApiBaseURLKey))))
        config.baseURL = *configured;
    else
        config.baseURL = QUrl(QLatin1String(kDefaultBaseURL));
    const QString user = configKeys.value(QLatin1String(kGatewayUserKey));
    const QString password = configKeys.value(QLatin1String(kGatewayPasswordKey));
    // An empty text counts as not configured, so basicAuthorization() never sees an empty user or
    // password from here.
    if (!user.isEmpty())
        config.gatewayUser = user;
    if (!password.isEmpty())
        config.gatewayPassword = password;

    // The map's keys: a value that is there but unusable is a configuration mistake worth one
    // warning; the default keeps the map working.
    const auto given = [&](const char *key) -> std::optional<QString> {
        // Tells an absent key from one that is present but empty; only a present key can lead to a
        // warning below.
        const auto it = configKeys.constFind(QLatin1String(key));
        return it == configKeys.constEnd() ? std::nullopt : std::optional(*it);
    };
    config.tileBaseURL = QUrl(config.baseURL.toString() + QStringLiteral("/tiles"));
    if (const auto text = given(kTileBaseURLKey)) {
        if (const auto url = parseServerBaseURL(*text))
            config.tileBaseURL = *url;
        else
            qCWarning(lcCore) << kTileBaseURLKey << "is not an http(s) URL:" << *text << "- using"
                              << config.tileBaseURL.toString();
    }
    config.defaultBuildingCode = QString(CampusDefaults::buildingCode);
    if (const auto text = given(kDefaultBuildingKey)) {
        if (!text->trimmed().isEmpty())
            config.defaultBuildingCode = text->trimmed();
        else
            qCWarning(lcCore) << kDefaultBuildingKey << "is empty - using" << config.defaultBuildingCode;
    }
    if (const auto text = given(kDefaultBuildingPointKey))
        config.defaultBuildingPoint = parseLonLat(*text);
    config.campusCentre = { CampusDefaults::originLon, CampusDefaults::originLat };
    if (const auto text = given(kCampusCentreKey)) {
        if (const auto centre = parseLonLat(*text))
            config.campusCentre = *centre;
        else
            qCWarning(lcCore) << kCampusCentreKey << "is not \"LON,LAT\" in degrees on the globe:" << *text
                              << "- using the campus origin";
    }
    // Centre and origin start from the same point but are separate keys: configuring one does not
    // move the other.
    config.campusOrigin = { CampusDefaults::originLon, CampusDefaults::originLat };
    if (const auto text = given(kCampusOriginKey)) {
        if (const auto origin = parseLonLat(*text))
            config.campusOrigin = *origin;
        else
            qCWarning(lcCore) << kCampusOriginKey << "is not \"LON,LAT\" in degrees on the globe:" << *text
                              << "- using the built-in campus origin";
    }
    if (const auto text = given(kFreeScanLevelsKey)) {
        // The first appearance fixes the order and repeats are dropped: "0, 1, ,0" gives "0" and
        // "1".
        for (const QString &part : text->split(u',', Qt::SkipEmptyParts)) {
            if (const QString level = part.trimmed();
                !level.isEmpty() && !config.freeScanLevels.contains(level))
                config.freeScanLevels.append(level);
        }
    }
    // last() is evaluated even when a seventh entry exists, and it needs a non-empty list, hence
    // this check. With four levels, index 6 is out of range and the fourth is taken. A configured
    // default counts only if it equals a listed level exactly after trimming.
    if (!config.freeScanLevels.isEmpty()) {
        // The seventh level by default: the ground floor of a building with six below it.
        config.defaultFreeLevel = config.freeScanLevels.value(6, config.freeScanLevels.last());
        if (const auto text = given(kDefaultFreeLevelKey);
            text && config.freeScanLevels.contains(text->trimmed()))
            config.defaultFreeLevel = text->trimmed();
    }
    if (const auto text = given(kCampusBoundingBoxKey)) {
        // There is no default box: a text that does not parse leaves none, the same state as an
        // absent key.
        config.campusBox = CampusBox::parse(*text);
        if (!config.campusBox)
            qCWarning(lcCore) << kCampusBoundingBoxKey
                              << "is not \"minLon,minLat,maxLon,maxLat\" in degrees on the globe:" << *text
                              << "- only positions in a building count as on campus";
    }
    if (const auto text = given(kCampusBuildingCodesKey)) {
        for (const QString &part : text->split(u',', Qt::SkipEmptyParts)) {
            const QString code = part.trimmed();
            const bool letters = !code.isEmpty() && std::all_of(code.cbegin(), code.cend(), [](QChar c) {
                return c.isLetter() && c.isUpper();
            });
            // Repeats and entries past the limit are dropped like malformed ones. "HG, ab, HG"
            // keeps one HG and logs two drops. Once 13 codes are held, each further entry is
            // dropped whatever its form.
            if (!letters || config.campusBuildingCodes.size() == kMaxCampusBuildingCodes
                || config.campusBuildingCodes.contains(code)) {
                qCWarning(lcCore) << kCampusBuildingCodesKey << "entry dropped:" << code;
                continue;
            }
            config.campusBuildingCodes.append(code);
        }
    }
    // A blank text keeps the member's initial value from the class, as it does for the credits and
    // the sample room below.
    if (const auto text = given(kStudentPortalNameKey); text && !text->trimmed().isEmpty())
        config.studentPortalName = text->trimmed();
    // No blank check is needed here, because an empty name already means that there is none.
    if (const auto text = given(kSportsClubNameKey))
        config.sportsClubName = text->trimmed();
    if (const auto text = given(kRoomInfoBaseURLKey)) {
        config.roomInfoBaseURL = parseServerBaseURL(*text);
        if (!config.roomInfoBaseURL)
            qCWarning(lcCore) << kRoomInfoBaseURLKey << "is not an http(s) URL:" << *text
                              << "- no room photos";
    }
    if (const auto text = given(kRoomPhotoCreditKey); text && !text->trimmed().isEmpty())
        config.roomPhotoCredit = text->trimmed();
    if (const auto text = given(kDishPhotoCreditKey); text && !text->trimmed().isEmpty())
        config.dishPhotoCredit = text->trimmed();
    if (const auto text = given(kSampleRoomCodeKey); text && !text->trimmed().isEmpty())
        config.sampleRoomCode = text->trimmed();
    if (const auto text = given(kCampusEmailDomainKey)) {
        QString domain = text->trimmed().toLower();
        // Strips any mix of leading signs, so "@.QHV.example" becomes "qhv.example". If an "@"
        // remains further in, as in a full address, the default domain stays without a warning.
        while (domain.startsWith(u'@') || domain.startsWith(u'.'))
            domain.remove(0, 1);
        if (!domain.isEmpty() && !domain.contains(u'@'))
            config.campusEmailDomain = domain;
    }
    if (const auto text = given(kInviteLinkURLKey)) {
        // The fallback under the base URL is not stored here; inviteLinkSources() works it out
        // when asked, so an empty optional keeps meaning "not configured".
        config.inviteLinkURL = parseServerBaseURL(*text);
        if (!config.inviteLinkURL)
            qCWarning(lcCore) << kInviteLinkURLKey << "is not an http(s) URL:" << *text
                              << "- invite links are taken under the base URL";
    }
    if (const auto text = given(kDirectRouteHostsKey)) {
        for (const QString &part : text->split(u',', Qt::SkipEmptyParts)) {
            // Stored in lower case because allowsDirectRouteHost() lower-cases its argument and
            // then looks for an exact match.
            const QString host = part.trimmed().toLower();
            if (!isPlainHostName(host)) {
                qCWarning(lcCore) << kDirectRouteHostsKey << "entry dropped:" << part.trimmed();
                continue;
            }
            if (!config.directRouteHosts.contains(host))
                config.directRouteHosts.append(host);
        }
    }
    if (const auto text = given(kPortalProviderOriginsKey)) {
        // A run of commas and white space counts as one separator, so entries may also stand on
        // separate lines. Being static, the expression is built once.
        static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
        for (const QString &entry : text->split(separators, Qt::SkipEmptyParts)) {
            if (const auto origin = parseWebOrigin(entry))
                config.portalProviderOrigins.append(*origin);
            else
                qCWarning(lcCore) << kPortalProviderOriginsKey << "entry is not an http(s) origin:" << entry;
        }
    }
    return config;
}

namespace {

/// QSettings reads an unquoted "7.44,46.95" as a list of two texts; the key meant the one text.
QString iniText(const QVariant &value)
{
    // The parts are joined with bare commas, which the list and coordinate parsers in make() split
    // again.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

} // namespace

QHash<QString, QString> AppConfig::readConfigKeys(
    const QString &configFilePath, const QProcessEnvironment &environment)
{
    QHash<QString, QString> keys;
    // Only keys named here reach make() through load(), so a new key needs an entry in this list
    // as well as its handling there.
    const char *names[] = { kApiBaseURLKey, kGatewayUserKey, kGatewayPasswordKey, kTileBaseURLKey,
        kDefaultBuildingKey, kCampusCentreKey, kCampusBoundingBoxKey, kCampusBuildingCodesKey,
        kStudentPortalNameKey, kRoomInfoBaseURLKey, kRoomPhotoCreditKey, kSampleRoomCodeKey,
        kDefaultBuildingPointKey, kInviteLinkURLKey, kDirectRouteHostsKey, kPortalProviderOriginsKey,
        kDishPhotoCreditKey, kCampusOriginKey, kFreeScanLevelsKey, kDefaultFreeLevelKey,
        kCampusEmailDomainKey, kSportsClubNameKey };
    std::optional<QSettings> file;
    // Without a config file the optional stays empty and the environment is the only source.
    if (QFileInfo::exists(configFilePath))
        file.emplace(configFilePath, QSettings::IniFormat);
    for (const char *name : names) {
        const QString key = QLatin1String(name);
        // Presence decides, not content: a variable that is set but empty still hides the file's
        // entry. An empty QVNGatewayUser therefore switches off a user named in the file.
        if (environment.contains(key))
            keys.insert(key, environment.value(key));
        else if (file && file->contains(key))
            keys.insert(key, iniText(file->value(key)));
    }
    return keys;
}

QString AppConfig::defaultConfigFilePath()
{
    return QFileInfo(AppSettings::defaultFilePath()).absolutePath() + QStringLiteral("/config.ini");
}

AppConfig AppConfig::load(const AppSettings &settings)
{
    return make(settings.apiBaseOverride(),
        readConfigKeys(defaultConfigFilePath(), QProcessEnvironment::systemEnvironment()));
}

const AppConfig &AppConfig::current()
{
    // A function-local static is initialised once, even when several threads arrive together.
    // Settings or variables changed after the first call have no effect until the process
    // restarts.
    static const AppConfig config = [] {
        const AppSettings settings;
        return load(settings);
    }();
    return config;
}

std::optional<QString> AppConfig::basicAuthorization() const
{
    if (!gatewayUser || !gatewayPassword)
        return std::nullopt;
    // The text is encoded as UTF-8 before Base64, so names outside Latin-1 survive. User "ab" with
    // password "cd" gives "Basic YWI6Y2Q=".
    return QStringLiteral("Basic ")
        + QString::fromLatin1((*gatewayUser + u':' + *gatewayPassword).toUtf8().toBase64());
}

std::optional<QUrl> AppConfig::resolveURL(const QString &text) const
{
    // A full URL may point to any host. Whether credentials may go with it is a separate question
    // for sendsCredentialsTo().
    if (text.startsWith(u"http://") || text.startsWith(u"https://")) {
        const QUrl url(text);
        return url.isValid() ? std::optional(url) : std::nullopt;
    }
    const QString path = text.startsWith(u'/') ? text : u'/' + text;
    const QUrl url(baseURL.toString() + path);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

InviteLinkSources AppConfig::inviteLinkSources() const
{
    return { QLatin1String(kAppScheme), inviteLinkURL.value_or(appendingURLPath(baseURL, u"invite")) };
}

QUrl AppConfig::realtimeURL(const std::optional<QUrl> &directBaseURL) const
{
    QUrl url = directBaseURL.value_or(baseURL);
    url.setScheme(url.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    return appendingURLPath(url, u"rt/connection/websocket");
}

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto defaultPort = [](const QUrl &url) { return url.scheme() == u"https" ? 443 : 80; };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

} // namespace

bool AppConfig::allowsDirectRouteHost(const QString &host) const
{
    if (host.isEmpty())
        return false;
    return host.compare(baseURL.host(), Qt::CaseInsensitive) == 0
        || directRouteHosts.contains(host.toLower());
}

bool AppConfig::sendsCredentialsTo(const QUrl &url, const std::optional<QUrl> &directBaseURL) const
{
    // Paths play no part in the comparison. Without a direct base URL, the base URL's origin is
    // the only one accepted.
    return sameOrigin(url, baseURL) || (directBaseURL && sameOrigin(url, *directBaseURL));
}

} // namespace qvn
