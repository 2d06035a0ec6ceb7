// SPDX-License-Identifier: MIT
#pragma once

#include "navigate/navigatescreen.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qvn {

struct CanteenDTO;
struct NavStudyRoom;

/// What the browse panel's lists show, read from the screen's model and app model, and what
/// their taps do: today's canteens (food), the focused building's study places with their
/// filter chips (study) and the friends' empty state (friends).
///
/// States: `canteenState` is "loading", "error", "empty" or "list" (the first that holds, in
/// that order); `studyState` is "loading", "none" (no study place in the building),
/// "filtered" (the minimum left nothing) or "list". Cards are lists of maps with the keys
/// "id", "title", "subtitle", "meta", "imageURL" (canteens; empty: none), "roomPhotoCode"
/// (study places; empty: none), "symbol", "pillText" (empty: no pill) and "pillKind" (the
/// kit's `StatusPill.Kind`). Everything follows the model; properties notify only on a real
/// change. Main thread only; made in QML with its `screen`.
class NavBrowseController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::NavigateScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString canteenState READ canteenState NOTIFY changed)
    Q_PROPERTY(QString foodError READ foodError NOTIFY changed)
    Q_PROPERTY(bool allClosed READ allClosed NOTIFY changed)
    Q_PROPERTY(QVariantList canteenCards READ canteenCards NOTIFY changed)
    Q_PROPERTY(QString studyState READ studyState NOTIFY changed)
    Q_PROPERTY(QVariantList studyCards READ studyCards NOTIFY changed)
    Q_PROPERTY(QString studySort READ studySort NOTIFY changed)
    Q_PROPERTY(QString sortChipText READ sortChipText NOTIFY changed)
    Q_PROPERTY(QString sortSpoken READ sortSpoken NOTIFY changed)
    Q_PROPERTY(int freeForHours READ freeForHours NOTIFY changed)
    Q_PROPERTY(QString freeForChipText READ freeForChipText NOTIFY changed)
    Q_PROPERTY(QString freeForSpoken READ freeForSpoken NOTIFY changed)
    Q_PROPERTY(QString filteredEmptyMessage READ filteredEmptyMessage NOTIFY changed)
    Q_PROPERTY(QString goToTitle READ goToTitle NOTIFY changed)
    Q_PROPERTY(QString friendsMessage READ friendsMessage NOTIFY changed)

public:
    explicit NavBrowseController(QObject *parent = nullptr);

    [[nodiscard]] NavigateScreen *screen() const { return m_screen; }
    void setScreen(NavigateScreen *screen);

    [[nodiscard]] QString canteenState() const { return m_v.canteenState; }
    [[nodiscard]] QString foodError() const { return m_v.foodError; }
    [[nodiscard]] bool allClosed() const { return m_v.allClosed; }
    [[nodiscard]] QVariantList canteenCards() const { return m_v.canteenCards; }
    [[nodiscard]] QString studyState() const { return m_v.studyState; }
    [[nodiscard]] QVariantList studyCards() const { return m_v.studyCards; }
    [[nodiscard]] QString studySort() const { return m_v.studySort; }
    [[nodiscard]] QString sortChipText() const { return m_v.sortChipText; }
    [[nodiscard]] QString sortSpoken() const { return m_v.sortSpoken; }
    [[nodiscard]] int freeForHours() const { return m_v.freeForHours; }
    [[nodiscard]] QString freeForChipText() const { return m_v.freeForChipText; }
    [[nodiscard]] QString freeForSpoken() const { return m_v.freeForSpoken; }
    [[nodiscard]] QString filteredEmptyMessage() const { return m_v.filteredEmptyMessage; }
    [[nodiscard]] QString goToTitle() const { return m_v.goToTitle; }
    [[nodiscard]] QString friendsMessage() const { return m_v.friendsMessage; }

    /// The free-for menu's options (hours) and the sort menu's names, in menu order.
    Q_INVOKABLE static QVariantList freeForOptions();
    Q_INVOKABLE static QVariantList sortOptions();

    /// A canteen card: with coordinates the camera moves there (zoom 18.5), then it is selected.
    Q_INVOKABLE void openCanteen(const QString &id);
    /// A canteen card's guide button: a route to it.
    Q_INVOKABLE void guideToCanteen(const QString &id);
    /// The error pill's retry: the canteens again.
    Q_INVOKABLE void retryCanteens();
    /// "Show map": leaves the browse mode.
    Q_INVOKABLE void showMap();
    /// A study card: its floor, the camera on it, selected.
    Q_INVOKABLE void openStudyPlace(const QString &id);
    /// A study card's guide button: a route to the room.
    Q_INVOKABLE void guideToStudyPlace(const QString &id);
    /// The menus: "best", "leastBusy", "closest"; 0 to 3 hours.
    Q_INVOKABLE void setStudySort(const QString &name);
    Q_INVOKABLE void setFreeForHours(int hours);
    /// "Show all": no minimum, the order stays.
    Q_INVOKABLE void clearFreeForFilter() { setFreeForHours(0); }
    /// "Go to …": the campus's default building shown on the map (nothing when it cannot be
    /// found).
    Q_INVOKABLE void goToDefaultBuilding();
    /// "Invite a friend": the invite sheet.
    Q_INVOKABLE void inviteFriend();

signals:
    void screenChanged();
    void changed();

private:
    struct View
    {
        QString canteenState = QStringLiteral("loading");
        QString foodError;
        bool allClosed = false;
        QVariantList canteenCards;
        QString studyState = QStringLiteral("loading");
        QVariantList studyCards;
        QString studySort;
        QString sortChipText;
        QString sortSpoken;
        int freeForHours = 0;
        QString freeForChipText;
        QString freeForSpoken;
        QString filteredEmptyMessage;
        QString goToTitle;
        QString friendsMessage;
        friend bool operator==(const View &, const View &) = default;
    };

    void refresh();
    [[nodiscard]] QVariantList buildCanteenCards() const;
    [[nodiscard]] QVariantList buildStudyCards() const;
    [[nodiscard]] const CanteenDTO *canteen(const QString &id) const;
    [[nodiscard]] const NavStudyRoom *studyRoom(const QString &id) const;
    [[nodiscard]] QString defaultBuildingCode() const;

    QPointer<NavigateScreen> m_screen;
    View m_v;
};

} // namespace qvn
