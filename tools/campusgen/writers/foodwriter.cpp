// SPDX-License-Identifier: MIT
// food/canteens.json and food/dishes.json: today's canteens and dishes of the sample campus in
// wire form ({"canteens": [...]}, {"dishes": [...]}), as the dev server serves them. The
// canteens are the campus's canteen rooms plus a café without a room; together they carry every
// form of opening data a client must read (two intervals, a one-item interval, closed today,
// neither flag). The dishes carry prices 8.00, 8.05, 6.5 and none, a vegan dish not flagged
// vegetarian, allergens in mixed case, and dishes with and without pictures.
#include "tools/campusgen/campuswriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {

using namespace qvn::campus;

QJsonArray hours(std::initializer_list<QStringList> intervals)
{
    QJsonArray out;
    for (const QStringList &interval : intervals)
        out.append(QJsonArray::fromStringList(interval));
    return out;
}

/// The opening data of the n-th canteen: the forms repeat in this order.
void addOpening(QJsonObject &canteen, int n)
{
    switch (n % 4) {
    case 0:
        canteen.insert(QStringLiteral("open_now"), true);
        canteen.insert(QStringLiteral("open_today"), true);
        canteen.insert(QStringLiteral("today_hours"), hours({ { "11:00", "14:00" }, { "17:30", "19:30" } }));
        canteen.insert(QStringLiteral("opening_hours"), QString::fromUtf8("11:00–14:00, 17:30–19:30"));
        break;
    case 1:
        canteen.insert(QStringLiteral("open_now"), false);
        canteen.insert(QStringLiteral("open_today"), true);
        canteen.insert(QStringLiteral("today_hours"), hours({ { "11:30" } }));
        break;
    case 2:
        canteen.insert(QStringLiteral("open_now"), false);
        canteen.insert(QStringLiteral("open_today"), false);
        canteen.insert(QStringLiteral("today_hours"), QJsonArray());
        break;
    default:
        break; // neither flag
    }
}

struct DishPlan
{
    const char *name;
    std::optional<double> price;
    bool vegetarian;
    bool vegan;
    QStringList allergens;
    bool picture;
};

const DishPlan kDishes[] = {
    { "Lentil curry", 8.00, true, true, { "Celery" }, true },
    { "Schnitzel with fries", 8.05, false, false, { "Gluten", "EGG" }, true },
    { "Tofu bowl", 6.5, false, true, { "soy" }, false }, // vegan, not flagged vegetarian
    { "Quiche", std::nullopt, true, false, { "gluten", "Milk" }, false },
    { "Minestrone", 6.5, true, true, {}, true },
};

QJsonObject dishJson(const QString &canteenId, int index, const DishPlan &plan)
{
    const QString id = QStringLiteral("d-%1-%2").arg(canteenId).arg(index + 1);
    QJsonObject dish { { QStringLiteral("id"), id }, { QStringLiteral("canteen_id"), canteenId },
        { QStringLiteral("name"), QString::fromUtf8(plan.name) },
        { QStringLiteral("vegetarian"), plan.vegetarian }, { QStringLiteral("vegan"), plan.vegan },
        { QStringLiteral("allergens"), QJsonArray::fromStringList(plan.allergens) } };
    if (plan.price)
        dish.insert(QStringLiteral("price_student_chf"), *plan.price);
    if (plan.picture)
        dish.insert(
            QStringLiteral("image_url"), QStringLiteral("/media/dishes/") + id + QStringLiteral(".png"));
    return dish;
}

bool writeFood(const CampusModel &model, const QString &outDir, QString *error)
{
    QJsonArray canteens;
    QJsonArray dishes;
    int n = 0;
    const auto addCanteen = [&](QJsonObject canteen) {
        addOpening(canteen, n);
        const QString id = canteen.value(QStringLiteral("id")).toString();
        // Three dishes each, rotating through the plans so every form appears.
        for (int i = 0; i < 3; ++i) {
            const int plan = (n + i) % int(std::size(kDishes));
            dishes.append(dishJson(id, i, kDishes[plan]));
        }
        canteens.append(canteen);
        ++n;
    };
    for (const CampusRoom &room : model.rooms()) {
        if (room.canteenId.isEmpty())
            continue;
        const QString tag = room.levelId.section(u'.', -1);
        addCanteen(QJsonObject { { QStringLiteral("id"), room.canteenId },
            { QStringLiteral("name"), room.name }, { QStringLiteral("building"), room.building },
            { QStringLiteral("lon"), room.center.lon }, { QStringLiteral("lat"), room.center.lat },
            { QStringLiteral("level"), tag }, { QStringLiteral("level_id"), room.levelId } });
    }
    // A café without a room: no coordinates, no level.
    addCanteen(QJsonObject { { QStringLiteral("id"), QStringLiteral("cafe-linde") },
        { QStringLiteral("name"), QString::fromUtf8("Café Linde") } });
    while (n < 4) // every opening form at least once
        addCanteen(QJsonObject { { QStringLiteral("id"), QStringLiteral("kiosk-%1").arg(n) },
            { QStringLiteral("name"), QStringLiteral("Kiosk %1").arg(n) } });

    const QByteArray canteenBytes = QJsonDocument(
        QJsonObject { { QStringLiteral("canteens"),
            canteens } }).toJson(QJsonDocument::Indented);
    const QByteArray dishBytes
        = QJsonDocument(QJsonObject { { QStringLiteral("dishes"), dishes } }).toJson(QJsonDocument::Indented);
    return writeCampusFile(outDir, QStringLiteral("food/canteens.json"), canteenBytes, error)
        && writeCampusFile(outDir, QStringLiteral("food/dishes.json"), dishBytes, error);
}

} // namespace

QVN_CAMPUS_WRITER("food", writeFood)
