// SPDX-License-Identifier: MIT
#include "ui/dishsymbols.h"

#include <QLatin1StringView>

namespace qvn {

namespace {

// Turns a dish's icon key and name into a symbol name by searching one combined text for the
// keywords of a fixed table. Each entry ties several spellings to one symbol, and the keywords are
// lower case to match the lower-cased name.
struct Group
{
    std::initializer_list<const char *> keywords;
    const char *symbol;
};

const Group kGroups[] = {
    { { "burger" }, "takeoutbag.and.cup.and.straw.fill" },
    { { "pizza" }, "triangle.fill" },
    { { "salad", "salat" }, "leaf.fill" },
    { { "soup", "suppe" }, "mug.fill" },
    { { "fish", "fisch", "lachs" }, "fish.fill" },
    { { "curry", "rice", "reis" }, "flame.fill" },
    { { "pasta", "spaghetti", "nudel" }, "fork.knife.circle.fill" },
    { { "dessert", "cake", "kuchen" }, "birthday.cake.fill" },
};

} // namespace

QString DishSymbols::dishSymbol(const QString &name, const QString &iconKey)
{
    // Full lower-casing of the name only: a capitalised icon key does not match.
    const QString text = iconKey + QLatin1Char(' ') + name.toLower();
    // The first hit wins, so table order settles names that fit several groups: "Fish Burger" gets
    // the burger symbol.
    for (const Group &group : kGroups) {
        for (const char *keyword : group.keywords) {
            if (text.contains(QLatin1StringView(keyword)))
                return QString::fromLatin1(group.symbol);
        }
    }
    return QStringLiteral("fork.knife");
}

} // namespace qvn

#include "moc_dishsymbols.cpp"
