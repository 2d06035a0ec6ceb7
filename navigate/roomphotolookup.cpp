// SPDX-License-Identifier: MIT
#include "navigate/roomphotolookup.h"

#include "core/appconfig.h"
#include "navigate/navigatescreen.h"
#include "navigate/roomphotostore.h"
#include "ui/qmlservices.h"

namespace qvn {

// Keeps one room's photo in step with the code and the screen it is given. A change of either runs
// the same lookup: the published photo is cleared, a new ticket is taken and a coroutine asks the
// store. Its answer is published only while its ticket is still the latest.
QString RoomPhotoLookup::credit() const
{
    return AppConfig::current().roomPhotoCredit;
}

void RoomPhotoLookup::setScreen(NavigateScreen *screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    emit screenChanged();
    lookUp();
}

void RoomPhotoLookup::setCode(const QString &code)
{
    if (m_code == code)
        return;
    m_code = code;
    emit codeChanged();
    lookUp();
}

void RoomPhotoLookup::setPhoto(const QUrl &url, const QString &alt)
{
    if (m_url == url && m_alt == alt)
        return;
    m_url = url;
    m_alt = alt;
    emit photoChanged();
}

void RoomPhotoLookup::lookUp()
{
    setPhoto({}, {});
    // The ticket is taken even for a blank code, so an answer still on its way for the previous
    // room is dropped.
    const LatestOnly::Ticket ticket = m_latest.take();
    if (!m_code.trimmed().isEmpty())
        detach(fetch(m_code, ticket), "room photo lookup");
}

QCoro::Task<> RoomPhotoLookup::fetch(QString code, LatestOnly::Ticket ticket)
{
    QPointer<RoomPhotoLookup> self(this);
    RoomPhotoStore *store = storeToAsk();
    if (!store)
        co_return;
    const std::optional<RoomPhoto> photo = co_await store->photo(code, QPointer<QObject>(this));
    // The lookup may have been destroyed during the wait, so `self` is tested before a member is
    // touched.
    if (!self || !self->m_latest.isLatest(ticket) || !photo)
        co_return;
    self->setPhoto(photo->url, photo->alt.value_or(QString()));
}

RoomPhotoStore *RoomPhotoLookup::storeToAsk() const
{
    // The store is chosen anew at each lookup; setting one doesn't start a lookup by itself.
    if (m_store)
        return m_store;
    if (m_screen && m_screen->roomPhotos())
        return m_screen->roomPhotos();
    const auto *services = QmlServices::of<NavigateScreen::Services>(this);
    return services ? services->roomPhotos : nullptr;
}

} // namespace qvn

#include "moc_roomphotolookup.cpp"
