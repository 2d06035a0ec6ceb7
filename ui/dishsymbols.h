// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// Picks the symbol that stands for a dish from keywords in its icon key and name: the search
/// text is the icon key as given (not lower-cased), a space and the lower-cased name; keyword
/// groups are tested in a fixed order (burger, pizza, salad, soup, fish, curry/rice, pasta,
/// dessert) by plain substring; no match gives "fork.knife". Pure.
///
/// QML: `DishSymbols.dishSymbol(dish.name, dish.iconKey)`.
class DishSymbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static QString dishSymbol(const QString &name, const QString &iconKey = {});
    Q_INVOKABLE QString forDish(const QString &name, const QString &iconKey) const
    {
        return dishSymbol(name, iconKey);
    }
};

} // namespace qvn
