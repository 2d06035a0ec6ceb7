// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/profilerecords.h"
#include "profile/avatar/engine/avatardisplay.h"
#include "profile/avatarpainter.h"
#include "profile/profilephotostore.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// Draws one avatar (`AvatarPainter`) at the item's size times the window's device pixel
/// ratio, so the same vector picture at every size. `AvatarView.qml` wraps it: the item is
/// 1.04 × `size` square so that the badge, which overflows the circle's square, is not cut.
///
/// The photo comes from the photo store attached to the item's QML engine
/// (`ProfilePhotoStore::attach`) or the one set in `photoStore`. The item asks the store only
/// while it is shown (visible in a window) and its photo is not stored; it redraws when its
/// own address arrives, when the store is reset (back to the fallback, asking again) and when
/// a transport failure's minute is over. Main thread.
class AvatarItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The avatar record as a JSON object (record or wire key names), or null / undefined.
    /// Anything that does not read as a record counts as none (the initials).
    Q_PROPERTY(QVariant avatar READ avatar WRITE setAvatar NOTIFY avatarChanged)
    Q_PROPERTY(QString photoUrl READ photoUrl WRITE setPhotoUrl NOTIFY photoUrlChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)
    /// The pose's raw text; unknown texts are `idle`.
    Q_PROPERTY(QString pose READ pose WRITE setPose NOTIFY poseChanged)
    Q_PROPERTY(QColor ring READ ring WRITE setRing NOTIFY ringChanged)
    /// 0–1: how far through its bob the figure is (the view animates it).
    Q_PROPERTY(qreal rise READ rise WRITE setRise NOTIFY riseChanged)
    Q_PROPERTY(QColor discColor MEMBER m_discColor WRITE setDiscColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor initialsColor MEMBER m_initialsColor WRITE setInitialsColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor badgeColor MEMBER m_badgeColor WRITE setBadgeColor NOTIFY colorsChanged)
    Q_PROPERTY(
        QColor badgeSymbolColor MEMBER m_badgeSymbolColor WRITE setBadgeSymbolColor NOTIFY colorsChanged)
    Q_PROPERTY(
        QColor badgeBorderColor MEMBER m_badgeBorderColor WRITE setBadgeBorderColor NOTIFY colorsChanged)
    Q_PROPERTY(ProfilePhotoStore *photoStore READ photoStore WRITE setPhotoStore NOTIFY photoStoreChanged)

    // What is drawn, for tests and the view's bindings.
    Q_PROPERTY(QString photoAddress READ photoAddress NOTIFY shownChanged)
    Q_PROPERTY(bool showsPhoto READ showsPhoto NOTIFY shownChanged)
    Q_PROPERTY(bool showsFigure READ showsFigure NOTIFY shownChanged)
    Q_PROPERTY(bool showsBadge READ showsBadge NOTIFY shownChanged)
    Q_PROPERTY(qreal ringWidth READ ringWidth NOTIFY sizeChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY nameChanged)

public:
    explicit AvatarItem(QQuickItem *parent = nullptr);

    QVariant avatar() const { return m_avatarJson; }
    void setAvatar(const QVariant &avatar);
    QString photoUrl() const { return m_photoUrl; }
    void setPhotoUrl(const QString &url);
    QString name() const { return m_name; }
    void setName(const QString &name);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool animated() const { return m_animated; }
    void setAnimated(bool animated);
    QString pose() const { return m_pose; }
    void setPose(const QString &pose);
    QColor ring() const { return m_ring; }
    void setRing(const QColor &ring);
    qreal rise() const { return m_rise; }
    void setRise(qreal rise);
    void setDiscColor(const QColor &c) { setColor(m_discColor, c); }
    void setInitialsColor(const QColor &c) { setColor(m_initialsColor, c); }
    void setBadgeColor(const QColor &c) { setColor(m_badgeColor, c); }
    void setBadgeSymbolColor(const QColor &c) { setColor(m_badgeSymbolColor, c); }
    void setBadgeBorderColor(const QColor &c) { setColor(m_badgeBorderColor, c); }
    ProfilePhotoStore *photoStore() const { return m_store; }
    void setPhotoStore(ProfilePhotoStore *store);

    QString photoAddress() const { return m_display.photoAddress.value_or(QString()); }
    bool showsPhoto() const { return !m_photo.isNull(); }
    bool showsFigure() const { return m_photo.isNull() && m_display.figure.has_value(); }
    bool showsBadge() const;
    qreal ringWidth() const { return AvatarPainter::ringWidth(m_size); }
    QString initial() const { return AvatarPainter::initial(m_name); }

    void paint(QPainter *painter) override;

signals:
    void avatarChanged();
    void photoUrlChanged();
    void nameChanged();
    void sizeChanged();
    void animatedChanged();
    void poseChanged();
    void ringChanged();
    void riseChanged();
    void colorsChanged();
    void photoStoreChanged();
    void shownChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void setColor(QColor &member, const QColor &value);
    void choose();
    void refreshPhoto();
    void connectStore(ProfilePhotoStore *store);
    ProfilePhotoStore *activeStore() const;

    QVariant m_avatarJson;
    std::optional<AvatarDTO> m_record;
    QString m_photoUrl;
    QString m_name;
    qreal m_size = 40;
    bool m_animated = false;
    QString m_pose = QStringLiteral("idle");
    QColor m_ring = Qt::transparent;
    qreal m_rise = 0;
    QColor m_discColor;
    QColor m_initialsColor;
    QColor m_badgeColor;
    QColor m_badgeSymbolColor;
    QColor m_badgeBorderColor;
    QPointer<ProfilePhotoStore> m_store; ///< set by the caller
    QPointer<ProfilePhotoStore> m_connected; ///< the one whose signals reach us
    AvatarDisplay m_display;
    QImage m_photo;
};

} // namespace qvn
