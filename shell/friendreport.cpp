// SPDX-License-Identifier: MIT
#include "shell/friendreport.h"

#include "core/appmodel.h"
#include "core/friendlocationsource.h"

#include <QTextStream>
#include <memory>

namespace qvn {

void reportFriends(const FriendLocationSource &source, const AppModel &app, QTextStream &out)
{
    // Only new fixes are printed: the source also notifies for every step of a marker's glide.
    auto printed = std::make_shared<QHash<QString, FriendLocation>>();
    // The app model is the connection's context: the report ends with it or with the source.
    QObject::connect(&source, &FriendLocationSource::changed, &app, [&source, &app, &out, printed] {
        const QHash<QString, FriendLocation> now = source.friendLocations();
        QStringList ids = now.keys();
        ids.sort();
        for (const QString &id : std::as_const(ids)) {
            const FriendLocation &fix = now[id];
            if (printed->value(id) == fix)
                continue;
            const std::optional<UserDTO> user = app.user(id);
            out << "Friend " << (user ? user->shownName() : id) << ": " << QString::number(fix.lon, 'f', 6)
                << ',' << QString::number(fix.lat, 'f', 6) << ' '
                << fix.building.value_or(QStringLiteral("outdoors")) << Qt::endl;
        }
        *printed = now;
    });
}

} // namespace qvn
