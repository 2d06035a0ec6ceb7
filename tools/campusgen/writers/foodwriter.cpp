// SPDX-License-Identifier: MIT
// food/canteens.json and food/dishes.json: today's canteens and dishes of the sample campus in
// wire form ({"canteens": [...]}, {"dishes": [...]}), as the dev server serves them. The
// canteens are the campus's canteen rooms plus a café without a room; together they carry every
// form of opening data a client must read (two intervals, a one-item interval, closed today,
// neither flag); the first canteen with a room has a photo. The dishes carry prices 8.00,
// 8.05, 6.5 and none, a vegan dish not flagged vegetarian, allergens in mixed case, and dishes
// with and without pictures. Each dish lists the weekdays it is served on ("weekdays", 1 =
// Monday … 7 = Sunday; the dev server answers a date with that weekday's dishes and drops the
// key): a canteen's first dish every day, its second Monday, Wednesday and Friday, its third
// Tuesday, Thursday and Saturday.
//
// The pictures are generated PNGs, at the sizes the screens show them, under media/ ("/media/dishes/<dish
// id>.png",
// "/media/canteens/<canteen id>.png"), served by the dev server without sign-in.
#include "tools/campusgen/campuswriter.h"
#include "tools/campusgen/writers/pngimage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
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

QJsonArray weekdaysOf(int dishIndex)
{
    switch (dishIndex) {
    case 0:
        return { 1, 2, 3, 4, 5, 6, 7 };
    case 1:
        return { 1, 3, 5 };
    default:
        return { 2, 4, 6 };
    }
}

/// `a` blended towards `b` by `t` (0…1), per channel of 0xRRGGBB.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    std::uint32_t out = 0;
    for (int shift : { 16, 8, 0 }) {
        const double ca = double((a >> shift) & 0xff), cb = double((b >> shift) & 0xff);
        out |= std::uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

/// How much of the pixel at distance `d` from a disc's centre the disc of radius `r` covers:
/// a one-pixel soft edge, so that the round shapes do not show steps.
double coverage(double d, double r)
{
    return std::clamp(r - d + 0.5, 0.0, 1.0);
}

/// A dish picture: a plate with food of `colour` on a table, seeded by `seed` for the food's
/// stripes. 512 pixels square, as large as the lunch deck's card shows it on a 3× screen.
QByteArray dishPicture(std::uint32_t colour, int seed)
{
    constexpr int kSize = 512;
    return encodePng(kSize, kSize, [colour, seed](int x, int y) -> std::uint32_t {
        const double d = std::hypot(x + 0.5 - kSize / 2.0, y + 0.5 - kSize / 2.0);
        const std::uint32_t table = (y / 64 + seed) % 2 ? 0xe9dcc6 : 0xe3d4bb;
        const std::uint32_t food = (y / 20 + seed) % 6 == 0 ? blend(colour, 0xffffff, 0.35) : colour;
        std::uint32_t c = blend(table, 0xd8d2c8, coverage(d, 236)); // the plate's shadowed rim
        c = blend(c, 0xfbfaf7, coverage(d, 228));
        return blend(c, food, coverage(d, 160));
    });
}

/// A canteen's photo: its windows, the serving counter and tables with chairs, 1024 × 512
/// pixels (the detail sheet shows it about 340 points wide at up to 3 pixels a point).
QByteArray canteenPhoto()
{
    constexpr int kWidth = 1024;
    constexpr int kHeight = 512;
    constexpr int kFloorY = 300;
    return encodePng(kWidth, kHeight, [](int x, int y) -> std::uint32_t {
        if (y < kFloorY) {
            // Three tall windows in the wall, the counter along the right.
            const int inWindow = x % 280;
            if (y > 40 && y < 230 && x < 800 && inWindow > 60 && inWindow < 220)
                return (inWindow - 60) % 80 < 6 || (y - 40) % 95 < 6 ? 0xf1efea : 0xa9cfe8;
            if (x > 820 && y > 180)
                return y < 196 ? 0xcfd8dc : 0x6d8fa8; // glass, then the counter's front
            return 0xefe3cf;
        }
        // The floor, and three round tables with chairs on it.
        std::uint32_t c = (x / 96 + y / 48) % 2 ? 0xc99f72 : 0xc3986a;
        for (const int tx : { 170, 450, 730 }) {
            const double ty = 400;
            const double dt = std::hypot((x - tx) / 1.8, (y - ty));
            for (const int side : { -1, 1 }) {
                const double dc = std::hypot((x - tx - side * 120) / 1.4, (y - ty + 18));
                c = blend(c, 0x5b6b73, coverage(dc, 26));
            }
            c = blend(c, 0x8a6a4c, coverage(dt, 52)); // the table's shadow and edge
            c = blend(c, 0xf7f3ec, coverage(dt, 46));
        }
        return c;
    });
}

/// A profile photo for the demo user who has one ("/media/people/linus.png", served by the dev
/// server as that user's photo): head and shoulders on a sky-blue ground.
QByteArray portrait()
{
    constexpr int kSize = 288; // a 96-point avatar at 3 pixels a point
    constexpr double kUnit = kSize / 96.0; // the drawing is laid out on a 96-unit square
    return encodePng(kSize, kSize, [](int x, int y) -> std::uint32_t {
        const double fx = (x + 0.5) / kUnit, fy = (y + 0.5) / kUnit;
        const double dx = fx - 48;
        std::uint32_t c = 0x9ccbe6 - std::uint32_t(fy / 8) * 0x010101;
        c = blend(c, 0x2f5d7c, coverage(std::hypot(dx, fy - 104) * kUnit, 44 * kUnit)); // shoulders
        const double head = std::hypot(dx, (fy - 38) * std::sqrt(1.25));
        return blend(
            c, fy < 28 ? 0x5b4636 : 0xe2b48f, coverage(head * kUnit, 18 * kUnit)); // hair over the face
    });
}

const std::uint32_t kPictureColours[] = { 0xc8743a, 0xd9a441, 0x7a9a4b, 0xb3503c, 0x8d6e63 };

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
    QList<QPair<QString, QByteArray>> pictures; // relative path, PNG
    int n = 0;
    const auto addCanteen = [&](QJsonObject canteen) {
        addOpening(canteen, n);
        const QString id = canteen.value(QStringLiteral("id")).toString();
        const bool hasRoom = canteen.contains(QStringLiteral("lon"));
        // Three dishes each, rotating through the plans so every form appears.
        for (int i = 0; i < 3; ++i) {
            const int plan = (n + i) % int(std::size(kDishes));
            QJsonObject dish = dishJson(id, i, kDishes[plan]);
            dish.insert(QStringLiteral("weekdays"), weekdaysOf(i));
            if (kDishes[plan].picture)
                pictures.append(
                    { QStringLiteral("media/dishes/%1.png").arg(dish.value(QStringLiteral("id")).toString()),
                        dishPicture(kPictureColours[plan], n + i) });
            dishes.append(dish);
        }
        if (hasRoom && canteens.isEmpty()) {
            // The first canteen with a room carries a photo.
            const QString path = QStringLiteral("media/canteens/%1.png").arg(id);
            canteen.insert(QStringLiteral("photo"),
                QJsonObject { { QStringLiteral("url"), u'/' + path },
                    { QStringLiteral("credit"), QStringLiteral("Photo: QHV Campus Services") },
                    { QStringLiteral("alt"),
                        QStringLiteral("Tables and the serving counter of ")
                            + canteen.value(QStringLiteral("name")).toString() } });
            pictures.append({ path, canteenPhoto() });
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

    pictures.append({ QStringLiteral("media/people/linus.png"), portrait() });

    const QByteArray canteenBytes = QJsonDocument(
        QJsonObject { { QStringLiteral("canteens"),
            canteens } }).toJson(QJsonDocument::Indented);
    const QByteArray dishBytes
        = QJsonDocument(QJsonObject { { QStringLiteral("dishes"), dishes } }).toJson(QJsonDocument::Indented);
    for (const auto &[path, png] : pictures) {
        if (png.isEmpty() || !writeCampusFile(outDir, path, png, error)) {
            if (error && error->isEmpty())
                *error = QStringLiteral("could not encode ") + path;
            return false;
        }
    }
    return writeCampusFile(outDir, QStringLiteral("food/canteens.json"), canteenBytes, error)
        && writeCampusFile(outDir, QStringLiteral("food/dishes.json"), dishBytes, error);
}

} // namespace

QVN_CAMPUS_WRITER("food", writeFood)
