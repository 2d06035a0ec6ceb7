// SPDX-License-Identifier: MIT
#include "navigate/roomphotolookup.h"

#include "core/appconfig.h"
#include "core/async.h"
#include "navigate/roomphotostore.h"

#include <QPointer>

namespace qvn {

namespace {

RoomPhotoStore *g_store = nullptr;

RoomPhotoStore &store()
{
    return g_store ? *g_store : RoomPhotoStore::shared();
}

} // namespace

RoomPhotoLookup::RoomPhotoLookup(QObject *parent)
    : QObject(parent)
{
}

void RoomPhotoLookup::useStore(RoomPhotoStore *store)
{
    g_store = store;
}

QString RoomPhotoLookup::credit() const
{
    return AppConfig::current().roomPhotoCredit;
}

void RoomPhotoLookup::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    emit codeChanged();
    const quint64 generation = ++m_generation;
    if (code.trimmed().isEmpty()) {
        setPhoto({}, {});
        return;
    }
    detach(lookUp(code, generation), "room photo lookup");
}

QCoro::Task<> RoomPhotoLookup::lookUp(QString code, quint64 generation)
{
    QPointer<RoomPhotoLookup> self(this);
    const std::optional<RoomPhoto> photo = co_await store().photo(code, QPointer<QObject>(this));
    if (!self || generation != m_generation)
        co_return;
    if (photo)
        setPhoto(photo->url, photo->alt.value_or(QString()));
    else
        setPhoto({}, {});
}

void RoomPhotoLookup::setPhoto(const QUrl &url, const QString &alt)
{
    if (url == m_url && alt == m_alt)
        return;
    m_url = url;
    m_alt = alt;
    emit photoChanged();
}

} // namespace qvn
