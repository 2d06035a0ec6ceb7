// SPDX-License-Identifier: MIT
#pragma once

#include "food/foodsessionmodel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class AppModel;

/// What the lunch start list offers: "Just me", then one entry per group of the app model (the
/// installed `FoodScreenServices`' app), in the app model's order; the leading canteen's name
/// once a lunch has a result; and the model's phase by name. Lets screens outside the shell
/// list groups without its module. Each entry is a map {id, name}; "Just me" has the id "".
/// Notifies only on a real change. Main thread only.
class LunchGroupChoices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList choices READ choices NOTIFY choicesChanged)
    Q_PROPERTY(qvn::FoodSessionModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString leadingCanteen READ leadingCanteen NOTIFY leadingCanteenChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)

public:
    explicit LunchGroupChoices(QObject *parent = nullptr);

    [[nodiscard]] QVariantList choices() const { return m_choices; }
    [[nodiscard]] FoodSessionModel *model() const { return m_model; }
    void setModel(FoodSessionModel *model);
    /// The recommended canteen of the model's session; empty before there is one.
    [[nodiscard]] QString leadingCanteen() const { return m_leadingCanteen; }
    /// The model's phase by name ("groups", "swiping", "recommendation"; "groups" without a
    /// model): QML reads enum keys only when they begin with a capital.
    [[nodiscard]] QString phase() const;

Q_SIGNALS:
    void choicesChanged();
    void modelChanged();
    void leadingCanteenChanged();
    void phaseChanged();

private:
    void refreshChoices();
    void refreshLeading();

    QPointer<AppModel> m_app;
    QPointer<FoodSessionModel> m_model;
    QVariantList m_choices;
    QString m_leadingCanteen;
};

} // namespace qvn
