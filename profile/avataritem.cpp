// SPDX-License-Identifier: MIT
#include "profile/avataritem.h"

#include "core/types/jsoncodec.h"
#include "profile/profilephotostore.h"

#include <QJSValue>
#include <QJsonObject>
#include <QJsonValue>
#include <QPainter>

namespace qvn {
namespace {

// Shows an avatar as a QML item. choose resolves the record and photo address into what to
// display, refreshPhoto adds the photo from a store, and paint hands the result to AvatarPainter.
// A store answers a load by signal, which runs refreshPhoto again, so the photo reaches the item
// only through the store's cache. Property setters ignore equal values, and those for the record
// and the address go through choose because either can change what is displayed.
std::optional<AvatarDTO> readRecord(QVariant value)
{
    // A JavaScript object arrives wrapped; C++ callers hand in maps or JSON objects.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (!json.isObject())
        return std::nullopt;
    try {
        return decodeJson<AvatarDTO>(json);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

} // namespace

AvatarItem::AvatarItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    const AvatarColors light = AvatarColors::resolve(false, false);
    m_discColor = light.disc;
    m_initialsColor = light.initials;
    m_badgeColor = light.badge;
    m_badgeSymbolColor = light.badgeSymbol;
    m_badgeBorderColor = light.badgeBorder;
}

void AvatarItem::setAvatar(const QVariant &avatar)
{
    if (m_avatarJson == avatar)
        return;
    m_avatarJson = avatar;
    // Decoded once here, so painting never parses. A value that cannot be read clears the earlier
    // record.
    m_record = readRecord(avatar);
    emit avatarChanged();
    choose();
}

void AvatarItem::setPhotoUrl(const QString &url)
{
    if (m_photoUrl == url)
        return;
    m_photoUrl = url;
    emit photoUrlChanged();
    choose();
}

void AvatarItem::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    update();
}

void AvatarItem::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    emit sizeChanged();
    emit shownChanged(); // the badge depends on it
    update();
}

void AvatarItem::setAnimated(bool animated)
{
    if (m_animated == animated)
        return;
    m_animated = animated;
    emit animatedChanged();
    emit shownChanged();
    update();
}

void AvatarItem::setPose(const QString &pose)
{
    if (m_pose == pose)
        return;
    m_pose = pose;
    emit poseChanged();
    emit shownChanged();
    update();
}

void AvatarItem::setRing(const QColor &ring)
{
    if (m_ring == ring)
        return;
    m_ring = ring;
    emit ringChanged();
    update();
}

void AvatarItem::setRise(qreal rise)
{
    if (qFuzzyCompare(m_rise, rise))
        return;
    m_rise = rise;
    emit riseChanged();
    // With a photo or initials showing, the steps of the bob need no repaint.
    if (showsFigure())
        update();
}

void AvatarItem::setColor(QColor &member, const QColor &value)
{
    if (member == value)
        return;
    member = value;
    emit colorsChanged();
    update();
}

void AvatarItem::setPhotoStore(ProfilePhotoStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit photoStoreChanged();
    refreshPhoto();
}

bool AvatarItem::showsBadge() const
{
    return AvatarPainter::showsBadge(m_animated, avatarPoseOrIdle(m_pose), m_size);
}

ProfilePhotoStore *AvatarItem::activeStore() const
{
    // m_store is a QPointer: if the caller's store is destroyed, the item falls back to the one
    // found for it.
    return m_store ? m_store.data() : ProfilePhotoStore::of(this);
}

void AvatarItem::componentComplete()
{
    // The base call comes first, because refreshPhoto returns at once until it has run. Properties
    // set one by one while QML builds the item thus start no download for a half-set state.
    QQuickPaintedItem::componentComplete();
    refreshPhoto();
}

void AvatarItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        refreshPhoto();
}

void AvatarItem::choose()
{
    // Must precede refreshPhoto, which reads the address from it. shownChanged follows even if the
    // photo stays the same, since address or figure may differ.
    m_display = AvatarDisplay::choose(m_record, m_photoUrl);
    refreshPhoto();
    emit shownChanged();
    update();
}

void AvatarItem::connectStore(ProfilePhotoStore *store)
{
    if (m_connected == store)
        return;
    // Without this, signals of the former store would still trigger refreshes. The lambdas below
    // are connected with this as context, so the call removes them too.
    if (m_connected)
        disconnect(m_connected, nullptr, this, nullptr);
    m_connected = store;
    if (!store)
        return;
    // An item without an address reacts to none, as an empty optional equals no string.
    const auto mine = [this](const QString &address) {
        if (m_display.photoAddress == address)
            refreshPhoto();
    };
    connect(store, &ProfilePhotoStore::imageStored, this, mine);
    connect(store, &ProfilePhotoStore::retryDue, this, mine);
    connect(store, &ProfilePhotoStore::storeReset, this, &AvatarItem::refreshPhoto);
}

void AvatarItem::refreshPhoto()
{
    if (!isComponentComplete())
        return;
    ProfilePhotoStore *store = activeStore();
    connectStore(store);
    QImage photo;
    if (store && m_display.photoAddress) {
        photo = store->cachedImage(*m_display.photoAddress);
        // Only a view on screen asks: a hidden list row must not start a download.
        if (photo.isNull() && isVisible() && window())
            store->load(*m_display.photoAddress);
    }
    // Null images share the key 0, so a photo that is still missing causes no repaint. A null
    // result does replace a held photo, which brings back the figure or initials.
    if (photo.cacheKey() == m_photo.cacheKey())
        return;
    m_photo = photo;
    emit shownChanged();
    update();
}

void AvatarItem::paint(QPainter *painter)
{
    AvatarPicture picture;
    picture.photo = m_photo;
    picture.figure = m_display.figure;
    picture.name = m_name;
    // m_rise keeps its value while animation is off, so a figure stopped in mid-bob is drawn at
    // rest.
    picture.rise = m_animated ? m_rise : 0;
    picture.ring = m_ring;
    if (showsBadge())
        picture.badge = avatarPoseOrIdle(m_pose);
    picture.colors = { m_discColor, m_initialsColor, m_badgeColor, m_badgeSymbolColor, m_badgeBorderColor };
    AvatarPainter::paint(*painter, QRectF(0, 0, m_size, m_size), picture);
}

} // namespace qvn

#include "moc_avataritem.cpp"
