// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/arwalkoverlay.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The walk camera's latest picture from an `ARWalkOverlay`, stretched over the item as the
/// sensor lies (the view turns the item a quarter clockwise to show it upright). Uploads the
/// picture as a texture only when the overlay has a new one. Main thread; drawn by the scene
/// graph's renderer.
class ARCameraPicture : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::ARWalkOverlay *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)

public:
    explicit ARCameraPicture(QQuickItem *parent = nullptr);

    [[nodiscard]] ARWalkOverlay *overlay() const { return m_overlay; }
    void setOverlay(ARWalkOverlay *overlay);

signals:
    void overlayChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

private:
    QPointer<ARWalkOverlay> m_overlay;
    QMetaObject::Connection m_connection;
    int m_uploaded = -1; ///< the overlay's picture revision in the texture
};

} // namespace qvn
