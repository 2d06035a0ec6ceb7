// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class NavLookAroundModel;

/// The Look Around scene of a `NavLookAroundModel`, filling the item (cropped, not stretched)
/// inside a rounded rectangle of `radius`. Main thread.
class NavLookAroundPreview : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::NavLookAroundModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit NavLookAroundPreview(QQuickItem *parent = nullptr);

    [[nodiscard]] NavLookAroundModel *model() const;
    void setModel(NavLookAroundModel *model);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void modelChanged();
    void radiusChanged();

private:
    QPointer<NavLookAroundModel> m_model;
    qreal m_radius = 16;
};

} // namespace qvn
