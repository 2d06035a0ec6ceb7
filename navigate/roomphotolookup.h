// SPDX-License-Identifier: MIT
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class RoomPhotoStore;

/// The photo of one room code for a view: asks the process's `RoomPhotoStore` whenever `code`
/// changes and holds the answer. A new code keeps the previous photo on screen until its own
/// answer replaces or removes it; an empty code removes it at once and asks nothing (a card
/// that no longer names a room must not keep the last room's photo). Only the answer for the
/// latest code is taken; when the lookup goes away its request is aborted. `credit` is the
/// configured credit line. Main thread only; properties notify only on a real change.
class RoomPhotoLookup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY photoChanged)
    Q_PROPERTY(QString alt READ alt NOTIFY photoChanged)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY photoChanged)
    Q_PROPERTY(QString credit READ credit CONSTANT)

public:
    explicit RoomPhotoLookup(QObject *parent = nullptr);

    /// The store lookups made from now on use (tests); null: the process's shared store.
    static void useStore(RoomPhotoStore *store);

    [[nodiscard]] const QString &code() const { return m_code; }
    void setCode(const QString &code);
    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] const QString &alt() const { return m_alt; }
    [[nodiscard]] bool hasPhoto() const { return !m_url.isEmpty(); }
    [[nodiscard]] QString credit() const;

signals:
    void codeChanged();
    void photoChanged();

private:
    QCoro::Task<> lookUp(QString code, quint64 generation);
    void setPhoto(const QUrl &url, const QString &alt);

    QString m_code;
    QUrl m_url;
    QString m_alt;
    quint64 m_generation = 0;
};

} // namespace qvn
