// SPDX-License-Identifier: MIT
#pragma once

#include "navigate/navigatescreen.h"
#include "platform/clock/clock.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class NavSelection;

/// What the place detail sheet shows for the navigate model's selection, as one map of plain
/// values the sheet's QML lays out (`content`). Made by the sheet with its `screen`; reads the
/// screen's model (selection, occupancy, dish images, venue, reference point), the app model
/// (friends, users, server address) and the friend positions; asks nothing of the network.
///
/// `content` keys: "kind" ("unit", "place", "canteen", "friend"; empty: nothing selected),
/// "symbol", "title", "subtitle"; "photoCode" (the room's code for its photo, else empty);
/// "pills" (list of {text, kind, symbol}); "summaryPill" ({text, kind, symbol} or empty) and
/// "liveLine" (empty: none); "facts" (list of {symbol, text}); "showActions",
/// "offersLookAround", "hasLookAround", "lookAroundLon", "lookAroundLat", "destination" (a
/// `Destination`'s fields by name); canteen photo: "photoUrl" (empty: none), "photoHeight",
/// "photoPlaceholder", "photoName" (its accessible name), "photoCredit"; canteen "building",
/// "level", "canteen" (id, name); friend: "friendName", "sharing", "placeLine", "updated",
/// "photoUrlOfUser", "pose"; "friendsHere" (list of {userId, name, photoUrl, pose, ago}).
///
/// Refreshed on every change it reads and, while `shown`, every 30 s on the screen's clock (the
/// relative ages, the walking distance from a moving reference point); `contentChanged` only on
/// a real change. Main thread only.
class NavDetailContent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::NavigateScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QVariantMap content READ content NOTIFY contentChanged)

public:
    explicit NavDetailContent(QObject *parent = nullptr);
    ~NavDetailContent() override;

    [[nodiscard]] NavigateScreen *screen() const { return m_screen; }
    void setScreen(NavigateScreen *screen);
    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);
    [[nodiscard]] const QVariantMap &content() const { return m_content; }

    /// Builds the content again now.
    Q_INVOKABLE void refresh();

signals:
    void screenChanged();
    void shownChanged();
    void contentChanged();

private:
    [[nodiscard]] QVariantMap build() const;
    [[nodiscard]] QVariantMap unitContent(const NavSelection &selection) const;
    [[nodiscard]] QVariantMap placeContent(const NavSelection &selection) const;
    [[nodiscard]] QVariantMap canteenContent(const NavSelection &selection) const;
    [[nodiscard]] QVariantMap friendContent(const NavSelection &selection) const;
    void addFrame(QVariantMap &content, const NavSelection &selection, bool offersLookAround) const;
    [[nodiscard]] QString levelName(const QString &levelId) const;
    [[nodiscard]] QVariantList walkFacts(std::optional<double> lon, std::optional<double> lat) const;
    void scheduleTick();
    void stopTick();

    QPointer<NavigateScreen> m_screen;
    bool m_shown = false;
    QVariantMap m_content;
    Clock *m_clock = nullptr;
    std::optional<Clock::Token> m_tick;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace qvn
