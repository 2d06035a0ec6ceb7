// SPDX-License-Identifier: MIT
#include "core/appsettings.h"

#include "core/types/corruptfilequarantine.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace qvn {

namespace {

// QSettings reads what it can of a malformed file and writes just that back at the next
// change, so a file it does not read whole is set aside first.
std::unique_ptr<QSettings> openSettings(const QString &filePath)
{
    // The size is checked before QSettings is built, because its constructor parses the whole
    // file. The limit itself still passes: 4194304 bytes are read, 4194305 are set aside.
    const QFileInfo info(filePath);
    if (info.exists() && info.size() > AppSettings::kMaxFileBytes)
        CorruptFileQuarantine::setAside(filePath, u"is larger than a settings file can be");
    // A missing file is no error for QSettings, so a first run, or a file just set aside, gives
    // empty settings with NoError.
    auto settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    const QSettings::Status status = settings->status(); // the file was read in the constructor
    if (status == QSettings::NoError)
        return settings;
    settings.reset(); // nothing changed yet, so nothing is written
    CorruptFileQuarantine::setAside(
        filePath, status == QSettings::FormatError ? u"does not read as a settings file" : u"does not open");
    // With the old file moved away, the same path now gives empty settings, and later writes
    // create a new file there.
    return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

} // namespace

AppSettings::AppSettings(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settings(openSettings(filePath))
{
    // Needs m_settings, which the initializer list has already opened.
    load();
}

AppSettings::AppSettings(QObject *parent)
    : AppSettings(defaultFilePath(), parent)
{
}

AppSettings::~AppSettings()
{
    m_settings->sync();
}

QString AppSettings::defaultFilePath()
{
    // GenericConfigLocation carries no application name, so the folder is spelled out here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/quorvane/settings.ini");
}

void AppSettings::load()
{
    // A missing key gives an empty string, which matches none of the raw texts and so ends in the
    // default.
    const auto text = [this](const char *key) { return m_settings->value(QLatin1String(key)).toString(); };
    // Only the non-default text is compared, so "olvex", an unknown text and a missing key all
    // give olvex. The members are set directly: loading emits no signal and leaves an unknown text
    // in the file.
    m_mapStyle = text(kMapStyle) == u"apple" ? MapStyle::apple : MapStyle::olvex;
    m_routingMode = text(kRoutingMode) == u"server" ? RoutingMode::server : RoutingMode::onDevice;
    m_stepFree = boolValue(QLatin1String(kStepFree), false);
    const auto vertical = qvn::routeVerticalFromText(text(kRouteVertical));
    m_routeVertical = vertical.value_or(RouteVertical::any);
    m_guideOrientation
        = text(kGuideOrientation) == u"headingUp" ? GuideOrientation::headingUp : GuideOrientation::northUp;
    m_notificationsEnabled = boolValue(QLatin1String(kNotifications), true);
}

void AppSettings::setMapStyle(MapStyle style)
{
    // Compares with the member, not the file. If the file holds an unknown text, the member is
    // olvex, and setting olvex returns here without replacing that text.
    if (style == m_mapStyle)
        return;
    m_mapStyle = style;
    // These texts must stay the ones load() compares with, or the choice is lost at the next
    // start.
    setValue(QLatin1String(kMapStyle),
        style == MapStyle::apple ? QStringLiteral("apple") : QStringLiteral("olvex"));
    // Emitted last, so a slot that reads the property or the stored key already finds the new
    // value.
    emit mapStyleChanged();
}

void AppSettings::setRoutingMode(RoutingMode mode)
{
    if (mode == m_routingMode)
        return;
    m_routingMode = mode;
    setValue(QLatin1String(kRoutingMode),
        mode == RoutingMode::server ? QStringLiteral("server") : QStringLiteral("onDevice"));
    emit routingModeChanged();
}

void AppSettings::setStepFree(bool stepFree)
{
    if (stepFree == m_stepFree)
        return;
    m_stepFree = stepFree;
    setValue(QLatin1String(kStepFree), stepFree);
    emit stepFreeChanged();
}

void AppSettings::setRouteVertical(RouteVertical vertical)
{
    if (vertical == m_routeVertical)
        return;
    m_routeVertical = vertical;
    // The qvn:: is needed: the member routeVerticalText() hides the free function of the same
    // name.
    setValue(QLatin1String(kRouteVertical), qvn::routeVerticalText(vertical));
    emit routeVerticalChanged();
}

void AppSettings::setRouteVerticalText(const QString &text)
{
    // An unknown text changes nothing and emits nothing; a known one takes the typed setter with
    // its check and signal.
    if (const auto vertical = routeVerticalFromText(text))
        setRouteVertical(*vertical);
}

void AppSettings::setGuideOrientation(GuideOrientation orientation)
{
    if (orientation == m_guideOrientation)
        return;
    m_guideOrientation = orientation;
    setValue(QLatin1String(kGuideOrientation),
        orientation == GuideOrientation::headingUp ? QStringLiteral("headingUp") : QStringLiteral("northUp"));
    emit guideOrientationChanged();
}

void AppSettings::setNotificationsEnabled(bool enabled)
{
    if (enabled == m_notificationsEnabled)
        return;
    m_notificationsEnabled = enabled;
    setValue(QLatin1String(kNotifications), enabled);
    emit notificationsEnabledChanged();
}

bool AppSettings::onboarded() const
{
    // This and the plain settings below have no member copy: each read asks QSettings, so a change
    // made through setValue() shows at once.
    return boolValue(QLatin1String(kOnboarded), false);
}
void AppSettings::setOnboarded(bool onboarded)
{
    setValue(QLatin1String(kOnboarded), onboarded);
}
QByteArray AppSettings::meCache() const
{
    // A key never stored gives an empty array, the same as a stored empty one.
    return m_settings->value(QLatin1String(kMeCache)).toByteArray();
}
void AppSettings::setMeCache(const QByteArray &json)
{
    setValue(QLatin1String(kMeCache), json);
}
bool AppSettings::ssoActive() const
{
    return boolValue(QLatin1String(kSsoActive), false);
}
void AppSettings::setSsoActive(bool active)
{
    setValue(QLatin1String(kSsoActive), active);
}
QString AppSettings::ssoDirectBaseURL() const
{
    return m_settings->value(QLatin1String(kSsoDirectBaseURL)).toString();
}
void AppSettings::setSsoDirectBaseURL(const QString &url)
{
    setValue(QLatin1String(kSsoDirectBaseURL), url);
}
QString AppSettings::apnsToken() const
{
    return m_settings->value(QLatin1String(kApnsToken)).toString();
}
void AppSettings::setApnsToken(const QString &token)
{
    setValue(QLatin1String(kApnsToken), token);
}
QString AppSettings::apiBaseOverride() const
{
    return m_settings->value(QLatin1String(kApiBaseOverride)).toString();
}
void AppSettings::setApiBaseOverride(const QString &url)
{
    setValue(QLatin1String(kApiBaseOverride), url);
}

bool AppSettings::routeVerticalUnsent() const
{
    return boolValue(QLatin1String(kRouteVerticalUnsent), false);
}

void AppSettings::setRouteVerticalUnsent(bool unsent)
{
    // False is kept as a missing key, which routeVerticalUnsent() reads back through its fallback.
    if (unsent)
        setValue(QLatin1String(kRouteVerticalUnsent), true);
    else
        remove(QLatin1String(kRouteVerticalUnsent));
}

bool AppSettings::demoTimetable() const
{
    return boolValue(QLatin1String(kDemoTimetable), false);
}

void AppSettings::setDemoTimetable(bool on)
{
    setValue(QLatin1String(kDemoTimetable), on);
}

QVariant AppSettings::value(const QString &key, const QVariant &fallback) const
{
    return m_settings->value(key, fallback);
}

void AppSettings::setValue(const QString &key, const QVariant &value)
{
    // Bypasses the typed properties: writing "qvn.stepFree" here changes the store, but m_stepFree
    // keeps its value and no signal is sent.
    m_settings->setValue(key, value);
}

void AppSettings::remove(const QString &key)
{
    m_settings->remove(key);
}

bool AppSettings::contains(const QString &key) const
{
    return m_settings->contains(key);
}

bool AppSettings::boolValue(const QString &key, bool fallback) const
{
    // A value set in this run comes back as a bool, one read from the INI file as text. After
    // setValue(key, true) the first branch answers; after a restart the text "true" reaches the
    // second.
    const QVariant stored = m_settings->value(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    const QString text = stored.toString();
    // The texts are compared exactly, because QVariant::toBool() would take nearly any text, such
    // as "no", for true. Here "no", "1" and "True" give the fallback.
    if (stored.typeId() == QMetaType::QString && (text == u"true" || text == u"false"))
        return text == u"true";
    return fallback;
}

void AppSettings::sync()
{
    // QSettings also picks up changes other processes made to the file, but the typed members keep
    // what load() read.
    m_settings->sync();
}

} // namespace qvn

#include "moc_appsettings.cpp"
