// SPDX-License-Identifier: MIT
#include "navigate/navcanteens.h"

#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appmodel.h"
#include "core/failuretext.h"
#include "core/types/itemsorarray.h"
#include "core/types/serverdate.h"
#include "map/mapscene.h"
#include "navigate/canteenorder.h"
#include "navigate/navigatemodel.h"

#include <QPointer>

namespace qvn {

// Sets the loading state, waits for both answers and only then writes results to the model.
QCoro::Task<> NavCanteens::load()
{
    QPointer<NavigateModel> self(&m);
    QPointer<AppModel> app = m.app();
    if (!app)
        co_return;
    const LatestOnly::Ticket ticket = m_latest.take();
    // Loading shows only while there is no list, so a reload leaves the earlier canteens visible.
    m.setFoodLoading(m.canteens().isEmpty());
    m.setFoodError(std::nullopt);

    APIClient &api = app->api();
    const QMap<QString, QString> canteenQuery { { QStringLiteral("campus"), QLatin1String(kCampus) } };
    // The clock counts seconds and Qt wants milliseconds. The day is taken in UTC, so it changes
    // at midnight UTC.
    const QDateTime today = QDateTime::fromMSecsSinceEpoch(qint64(m.clock().now() * 1000), Qt::UTC);
    const QMap<QString, QString> dishQuery { { QStringLiteral("date"), dayString(today) } };
    // Both requests run at once; the dishes are awaited even when the canteens failed.
    QCoro::Task<ItemsOrArray<CanteenDTO>> canteenRequest
        = api.getJSON<ItemsOrArray<CanteenDTO>>(QStringLiteral("/api/food/canteens"), canteenQuery);
    QCoro::Task<ItemsOrArray<DishDTO>> dishRequest
        = api.getJSON<ItemsOrArray<DishDTO>>(QStringLiteral("/api/food/dishes"), dishQuery);

    QList<CanteenDTO> canteens;
    std::optional<QString> failure;
    try {
        canteens = (co_await std::move(canteenRequest)).items;
    } catch (const std::exception &error) {
        failure = failureText(error, QStringLiteral("Couldn't load the canteens. Try again in a moment."));
    }
    QList<DishDTO> dishes;
    try {
        dishes = (co_await std::move(dishRequest)).items;
    } catch (const std::exception &) {
        // No pictures, nothing else lost.
    }
    // The model owns this object and may be gone after the waits, so `self` has to be tested
    // before the member m_latest is read.
    if (!self || !m_latest.isLatest(ticket))
        co_return;
    if (failure) {
        m.setFoodError(failure);
        m.setFoodLoading(false);
        co_return;
    }
    m.setCanteens(canteensForMap(canteens, m.referencePoint()));
    m.setCanteenImages(canteenImages(dishes));
    m.refreshMarkers();
    if (!m.canteens().isEmpty() && m.mode() == NavMode::food) {
        QList<NavLonLat> points;
        // Dereferencing is possible because canteensForMap keeps only canteens it can place.
        for (const CanteenDTO &canteen : m.canteens().mid(0, kFramedCanteens))
            points.append({ *canteen.lon, *canteen.lat });
        m.scene().fitCamera(points);
    }
    // Cleared after the list is set; the other way round, the browse panel would briefly report
    // "empty" on a first load.
    m.setFoodLoading(false);
}

} // namespace qvn
