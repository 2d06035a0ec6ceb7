// SPDX-License-Identifier: MIT
#include "shell/locationreport.h"

#include "core/notificationcenter.h"
#include "positioning/service/positionprovider.h"
#include "venue/location/locationservice.h"

#include <QTextStream>

namespace qvn {

namespace {

// Turns signals from the location side into console lines. reportLocation() connects lambdas to
// the provider, the service and the notification center, and describe() formats a position for one
// of them. Nothing is printed while connecting, so a state reached earlier shows only with its
// next change. Each connection has the service as its context object and ends with it, while `out`
// and the provider are held by reference.
QString describe(const MyLocation &location)
{
    QString text = QStringLiteral("%1 %2, %3")
                       .arg(MyLocation::sourceName(location.source))
                       .arg(location.lat, 0, 'f', 6)
                       .arg(location.lon, 0, 'f', 6);
    if (location.levelId)
        text += QStringLiteral(" level %1").arg(*location.levelId);
    return text + QStringLiteral(" ±%1 m").arg(location.accuracyM, 0, 'f', 1);
}

} // namespace

void reportLocation(LocationService &service, PositionProvider &provider, QTextStream &out)
{
    // The status can change in ways this line does not show (a new failure text); print the
    // line only when it reads differently.
    QObject::connect(
        &provider, &PositionProvider::statusChanged, &service, [&provider, &out, last = QString()]() mutable {
            QString line = QStringLiteral("Positioning: ") + provider.statusName();
            if (provider.building())
                line += QStringLiteral(" in ") + *provider.building();
            // `last` lives in the mutable lambda and starts empty, so the first status always
            // prints.
            if (line != last)
                out << line << Qt::endl;
            last = line;
        });
    QObject::connect(&service, &LocationService::currentChanged, &service, [&service, &out] {
        if (const auto &current = service.current())
            out << "Position: " << describe(*current) << Qt::endl;
        else
            out << "Position: none" << Qt::endl;
    });
    QObject::connect(&service, &LocationService::backgroundOnCampusChanged, &service, [&service, &out] {
        out << "Campus: "
            << (service.backgroundOnCampus() ? "on campus, background updates on" : "off campus") << Qt::endl;
    });
    QObject::connect(
        &NotificationCenter::instance(), &NotificationCenter::posted, &service, [&out](const QString &name) {
            // The signal carries a name, and posts under other names are passed over.
            if (name == QLatin1String(NotificationCenter::kCampusEntered))
                out << "Campus: entered (" << name << ')' << Qt::endl;
        });
}

} // namespace qvn
