// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "core/types/profilerecords.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQmlIntegration>
#include <optional>

namespace qvn {

class AppModel;
class Clock;
class Feedback;

/// The profile's food preferences: vegetarian, vegan, the allergens to avoid and a price cap in
/// Swiss francs (0: no cap). The group lunch treats them as hard constraints, so they are saved
/// by themselves, without a button: 0.7 s after the last change, one partial profile update
/// carries all four values, and the answer becomes the app's profile.
///
/// Never overwrites what the user stored:
///  - nothing is taken, shown as editable or saved before the profile exists (`loaded` false
///    until `AppModel::me` first holds a profile; the screen disables its controls meanwhile);
///  - saves go one at a time: a change while a request runs waits for it, then the newest values
///    go out; an answer to values the user has changed since is not stored;
///  - a stored cap off the stepper's 0–20 grid is shown and sent as stored until stepped.
///
/// Lives as long as the screen services that make it (not one showing of the profile), so a save
/// started just before the profile closes still goes out. Each showing takes the profile's
/// values again unless a save is waiting or running. Main thread only.
class FoodPrefsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile screen's services")
    Q_PROPERTY(bool vegetarian READ vegetarian WRITE setVegetarian NOTIFY vegetarianChanged)
    Q_PROPERTY(bool vegan READ vegan WRITE setVegan NOTIFY veganChanged)
    /// The allergen identifiers to avoid, sorted; may hold identifiers outside `allergenOptions`.
    Q_PROPERTY(QStringList allergens READ allergens NOTIFY allergensChanged)
    Q_PROPERTY(double priceCap READ priceCap WRITE setPriceCap NOTIFY priceCapChanged)
    /// "None" for a cap of 0 or below, else "CHF 12.50".
    Q_PROPERTY(QString priceCapText READ priceCapText NOTIFY priceCapChanged)
    Q_PROPERTY(bool canStepPriceCapUp READ canStepPriceCapUp NOTIFY priceCapChanged)
    Q_PROPERTY(bool canStepPriceCapDown READ canStepPriceCapDown NOTIFY priceCapChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    /// "Couldn't save: …" after a failed save, until a later save succeeds; empty otherwise.
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)
    Q_PROPERTY(QStringList allergenOptions READ allergenOptions CONSTANT)

public:
    /// The wait after the last change before a save goes out, seconds.
    static constexpr double kSaveDelayS = 0.7;
    static constexpr double kPriceCapMax = 20; ///< Swiss francs; the stepper's top
    static constexpr double kPriceCapStep = 0.5;

    struct Services
    {
        AppModel *app = nullptr; ///< required; outlives the model
        Clock *clock = nullptr; ///< required; outlives the model
        Feedback *feedback = nullptr; ///< optional: the selection haptic of an allergen tap
    };

    explicit FoodPrefsModel(const Services &services, QObject *parent = nullptr);
    ~FoodPrefsModel() override;

    [[nodiscard]] bool vegetarian() const { return m_vegetarian; }
    [[nodiscard]] bool vegan() const { return m_vegan; }
    [[nodiscard]] QStringList allergens() const;
    [[nodiscard]] double priceCap() const { return m_priceCap; }
    [[nodiscard]] QString priceCapText() const;
    [[nodiscard]] bool canStepPriceCapUp() const;
    [[nodiscard]] bool canStepPriceCapDown() const;
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] QString saveError() const { return m_saveError; }
    [[nodiscard]] bool isSaving() const { return m_saving; }

    /// The ten allergens offered, in display order.
    [[nodiscard]] static QStringList allergenOptions();
    /// The chip text of an identifier: each word capitalised ("gluten" → "Gluten").
    Q_INVOKABLE [[nodiscard]] static QString allergenLabel(const QString &identifier);
    /// "None" or "CHF 12.50" for a cap in Swiss francs.
    [[nodiscard]] static QString priceCapText(double cap);

    /// The section shows: takes the profile's values, unless a save is waiting or running.
    Q_INVOKABLE void load();

    void setVegetarian(bool on);
    /// Turning vegan on turns vegetarian on too; turning either off changes nothing else.
    void setVegan(bool on);
    void setPriceCap(double cap);
    /// One step of the stepper (`direction` > 0 up, else down) onto the 0.5 grid within 0–20.
    Q_INVOKABLE void stepPriceCap(int direction);
    Q_INVOKABLE [[nodiscard]] bool hasAllergen(const QString &identifier) const;
    /// A chip tap: adds or removes the identifier, with the selection haptic.
    Q_INVOKABLE void toggleAllergen(const QString &identifier);

signals:
    void vegetarianChanged();
    void veganChanged();
    void allergensChanged();
    void priceCapChanged();
    void loadedChanged();
    void saveErrorChanged();

private:
    struct Values
    {
        bool vegetarian = false;
        bool vegan = false;
        QStringList allergens; ///< sorted
        double priceCap = 0;
    };

    void takeProfile();
    void changed();
    [[nodiscard]] Values current() const;
    [[nodiscard]] static MePatch patchOf(const Values &values);
    QCoro::Task<void> saveAfterDelay(CancelToken token);
    QCoro::Task<void> runSaves();
    void storeAnswer(const Values &sent, const std::optional<MeDTO> &answer);
    void setSaveError(const QString &text);

    Services m_s;
    bool m_vegetarian = false;
    bool m_vegan = false;
    QSet<QString> m_allergens;
    double m_priceCap = 0;
    bool m_loaded = false;
    QString m_saveError;

    CancelToken m_waitToken; ///< the pending 0.7 s wait; a newer change cancels it
    bool m_waiting = false;
    bool m_saveWanted = false; ///< the wait ended while a request was running
    bool m_saving = false;
    quint64 m_changes = 0; ///< grows with every change of the four values
};

} // namespace qvn
