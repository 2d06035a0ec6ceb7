// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "navigate/navigatescreen.h"
#include "navigate/roomphotostore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The photo of one room code for a view: asks the room photo store (its own, else its screen's,
/// else that of the navigate services on the engine that made it) whenever `code` changes and publishes the
/// answer. A new code clears the old photo at once (another room's photo is never shown, and a card that no
/// longer names a room loses its photo), an answer for an older code is dropped, and the request
/// is aborted when the lookup goes away. `credit` is the configured credit line. Main thread
/// only; properties notify only on a real change.
class RoomPhotoLookup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::NavigateScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY photoChanged)
    Q_PROPERTY(QString alt READ alt NOTIFY photoChanged)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY photoChanged)
    Q_PROPERTY(QString credit READ credit CONSTANT)

public:
    using QObject::QObject;

    /// The store asked before the screen's (a lookup made in C++); null: the screen's.
    void setStore(RoomPhotoStore *store) { m_store = store; }

    [[nodiscard]] NavigateScreen *screen() const { return m_screen; }
    void setScreen(NavigateScreen *screen);
    [[nodiscard]] const QString &code() const { return m_code; }
    void setCode(const QString &code);
    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] const QString &alt() const { return m_alt; }
    [[nodiscard]] bool hasPhoto() const { return !m_url.isEmpty(); }
    [[nodiscard]] QString credit() const;

signals:
    void screenChanged();
    void codeChanged();
    void photoChanged();

private:
    void setPhoto(const QUrl &url, const QString &alt);
    void lookUp();
    [[nodiscard]] RoomPhotoStore *storeToAsk() const;
    QCoro::Task<> fetch(QString code, LatestOnly::Ticket ticket);

    QPointer<RoomPhotoStore> m_store;
    QPointer<NavigateScreen> m_screen;
    QString m_code;
    QUrl m_url;
    QString m_alt;
    LatestOnly m_latest;
};

} // namespace qvn
