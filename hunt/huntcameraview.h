// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class BeaconPlaceScreen;

/// The camera placement's camera picture: the screen's latest captured image turned a quarter
/// clockwise (the sensor lies on its side; an upright phone shows it so), filling the item in
/// proportion (centred, cropped; black without one), and the placed marker as a disc of
/// `markerColor` where the screen projected it. The image is taken from the screen only when
/// the item is about to be drawn (its polish), so frames nobody sees are never drawn. Painted
/// into an image, so it renders on every scene graph back end. Main thread; the paint reads
/// copies taken there.
class HuntCameraView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("hunt/beaconplacescreen.h")
    Q_PROPERTY(qvn::BeaconPlaceScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QColor markerColor READ markerColor WRITE setMarkerColor NOTIFY markerColorChanged)
    /// Whether the marker disc shows now, for tests and the screen reader.
    Q_PROPERTY(bool markerShown READ markerShown NOTIFY pictureChanged)
    /// Where the marker's centre shows, in item points (0, 0 while hidden).
    Q_PROPERTY(QPointF markerPoint READ markerPoint NOTIFY pictureChanged)

public:
    explicit HuntCameraView(QQuickItem *parent = nullptr);

    [[nodiscard]] BeaconPlaceScreen *screen() const { return m_screen; }
    void setScreen(BeaconPlaceScreen *screen);
    [[nodiscard]] QColor markerColor() const { return m_markerColor; }
    void setMarkerColor(const QColor &color);
    [[nodiscard]] bool markerShown() const { return m_marker.value(QStringLiteral("shown")).toBool(); }
    [[nodiscard]] QPointF markerPoint() const;

    void paint(QPainter *painter) override;

protected:
    void updatePolish() override;

signals:
    void screenChanged();
    void markerColorChanged();
    void pictureChanged();

private:
    void take();
    /// Takes the screen's picture when a newer one waits.
    void takeImage();
    /// Where the shown (upright) picture lies in the item, points.
    [[nodiscard]] QRectF shownRect() const;
    /// The marker's centre for the picture shown in `shown`.
    [[nodiscard]] QPointF markerIn(const QRectF &shown) const;

    QPointer<BeaconPlaceScreen> m_screen;
    QColor m_markerColor = QColor(0x2e, 0xa0, 0x43);
    QImage m_image; ///< as the sensor lies
    bool m_imageStale = true;
    QVariantMap m_marker;
};

} // namespace qvn
