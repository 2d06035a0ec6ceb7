// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// Shows a marker image as the map would make it: a footprint (`banner` false, `leftFoot` picks
/// the print) in an item-sized square, or the friend banner for `name` (52 high, at least 40
/// wide; the item's implicit size follows it). For the gallery and screens that preview
/// markers; the map itself renders through `MarkerDrawing` and `MarkerImageCache`.
class MarkerPreview : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool banner READ banner WRITE setBanner NOTIFY changed)
    Q_PROPERTY(bool leftFoot READ leftFoot WRITE setLeftFoot NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink WRITE setInk NOTIFY changed)
    Q_PROPERTY(QColor ground READ ground WRITE setGround NOTIFY changed)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY changed)

public:
    explicit MarkerPreview(QQuickItem *parent = nullptr);

    bool banner() const { return m_banner; }
    void setBanner(bool banner);
    bool leftFoot() const { return m_left; }
    void setLeftFoot(bool left);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor ink() const { return m_ink; }
    void setInk(const QColor &ink);
    QColor ground() const { return m_ground; }
    void setGround(const QColor &ground);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    void refreshSize();

    bool m_banner = false;
    bool m_left = true;
    QString m_name;
    QColor m_ink = QColor(0x3B, 0x24, 0x12);
    QColor m_ground = QColor(0xF3, 0xE6, 0xC4);
    QFont m_font;
};

} // namespace qvn
