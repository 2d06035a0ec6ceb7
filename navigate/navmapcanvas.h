// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace qvn {

class FrameTicker;
class NavMapBackEnd;
class NavigateScreen;

/// The navigate screen's map: hosts the map back end for the screen model's `MapScene`, filling
/// this item. Taps, gestures and region changes reach the model through the scene's callbacks,
/// which the model sets. The back end follows the user's map style (`AppSettings::mapStyle`):
/// "olvex" the vector map, anything else the system map (the system map draws the vector style
/// too when the vector maker was removed, `setVectorMapBackEndFactory`). A style change
/// destroys the back end on show and makes the other one, which starts at the region the old
/// one showed and draws everything from the scene as it is; the model writes nothing for it.
///
/// The back end is made once the screen is ready and the item is in a window (its frame ticker
/// runs on that window's frames); it follows the screen's `dark`. The screen, its services and
/// the window must outlive the canvas. Main thread.
class NavMapCanvas : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::NavigateScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString backEnd READ backEnd NOTIFY backEndChanged)
    Q_PROPERTY(QQuickItem *backEndItem READ backEndItem NOTIFY backEndChanged)

public:
    explicit NavMapCanvas(QQuickItem *parent = nullptr);
    ~NavMapCanvas() override;

    [[nodiscard]] NavigateScreen *screen() const { return m_screen; }
    void setScreen(NavigateScreen *screen);
    /// "system" or "vector" while a map is shown, else empty.
    [[nodiscard]] QString backEnd() const { return m_kind; }
    /// The back end's drawing item, or null.
    [[nodiscard]] QQuickItem *backEndItem() const;
    /// Runs the back end's pending update pass now.
    Q_INVOKABLE void flush();
    /// A room of the scene a tap can pick, with the view point of its vertices' mean that lies
    /// inside this item at least `top` below its top and, when `right` is positive, left of
    /// `right` (clear of the control column): {id, x, y}; empty when none is on show (tests and
    /// screenshots tap it). A `featureId` other than empty picks that room.
    Q_INVOKABLE QVariantMap tappableRoom(
        double top = 0, const QString &featureId = QString(), double right = 0) const;
    /// Where a coordinate (degrees) lies in this item: {x, y}; empty without a map or off the
    /// map's projection (tests and screenshots tap the drawn route there).
    Q_INVOKABLE QVariantMap viewPoint(double lon, double lat) const;
    /// The scene's revision counters by name (units, route, markers, floorStack, buildings):
    /// tests tell with them that a back end drew without a write to the scene.
    Q_INVOKABLE QVariantMap sceneRevisions() const;

Q_SIGNALS:
    void screenChanged();
    void backEndChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void rebuild();
    void dropBackEnd();
    void onMapStyleChanged();

    QPointer<NavigateScreen> m_screen;
    std::unique_ptr<FrameTicker> m_ticker;
    std::unique_ptr<NavMapBackEnd> m_backEnd;
    QString m_kind;
    bool m_replacing = false; ///< the next back end replaces one of another style
    QMetaObject::Connection m_styleConnection;
};

} // namespace qvn
