// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// A group's picture as one painted tile (so it draws on every scene-graph back end): the
/// `accent` square, the wedge of the group's id in `wedge`, the symbol of its name in `glyph`
/// colour with a soft shadow, rounded corners of 0.27 × the side and a faint outline. What it
/// draws comes from the group portrait rules; `sportsClub` is the campus's sports association
/// (a keyword of the sports symbol). Decorative: hidden from assistive technologies by its QML.
///
/// Main thread (Qt Quick paints it on the GUI thread). Sizes in points, the side being the
/// item's smaller dimension.
class GroupPortraitItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString sportsClub READ sportsClub WRITE setSportsClub NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY changed)
    Q_PROPERTY(QColor wedge READ wedge WRITE setWedge NOTIFY changed)
    Q_PROPERTY(QColor glyph READ glyph WRITE setGlyph NOTIFY changed)
    Q_PROPERTY(QString iconFamily READ iconFamily WRITE setIconFamily NOTIFY changed)
    /// The symbol's name as chosen ("fork.knife", …).
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)

public:
    explicit GroupPortraitItem(QQuickItem *parent = nullptr);

    [[nodiscard]] QString groupId() const { return m_id; }
    void setGroupId(const QString &id);
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QString sportsClub() const { return m_sportsClub; }
    void setSportsClub(const QString &name);
    [[nodiscard]] QColor accent() const { return m_accent; }
    void setAccent(const QColor &color);
    [[nodiscard]] QColor wedge() const { return m_wedge; }
    void setWedge(const QColor &color);
    [[nodiscard]] QColor glyph() const { return m_glyph; }
    void setGlyph(const QColor &color);
    [[nodiscard]] QString iconFamily() const { return m_iconFamily; }
    void setIconFamily(const QString &family);
    [[nodiscard]] QString symbol() const;

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    template <typename T> void set(T &field, const T &value);

    QString m_id;
    QString m_name;
    QString m_sportsClub;
    QColor m_accent { 0x2f, 0x6f, 0xeb };
    QColor m_wedge { 0x6f, 0x9c, 0xf2 };
    QColor m_glyph { Qt::white };
    QString m_iconFamily;
};

} // namespace qvn
