// SPDX-License-Identifier: MIT
#include "platform/announcements/accessibleannouncer.h"

#include <QAccessibleInterface>
#include <QCoreApplication>

namespace qvn {

namespace {

/// One announcement in the accessibility tree: a leaf under the application, role
/// notification, named by its text, never on screen and never focused. It owns the QObject
/// the bridge asks for, so deleting the interface deletes both.
class AnnouncementInterface final : public QAccessibleInterface
{
public:
    explicit AnnouncementInterface(QString text)
        : m_object(std::make_unique<QObject>())
        , m_text(std::move(text))
    {
    }

    bool isValid() const override { return true; }
    // The pointer stays owned by this interface, so it is valid only until the interface is
    // deleted.
    QObject *object() const override { return m_object.get(); }
    QWindow *window() const override { return nullptr; }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>> relations(
        QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        // Looked up on each call, so no pointer to the application's interface is held here.
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        // Kinds other than the name, such as description or value, come back empty.
        return kind == QAccessible::Name ? m_text : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

private:
    std::unique_ptr<QObject> m_object;
    QString m_text;
};

} // namespace

AccessibleAnnouncer::AccessibleAnnouncer(QObject *parent)
    : QObject(parent)
{
}

AccessibleAnnouncer::~AccessibleAnnouncer()
{
    // Registered interfaces live in Qt's own cache and not in this object's child tree, so the
    // ones still kept have to be deleted by id here.
    for (const QAccessible::Id id : std::as_const(m_kept))
        QAccessible::deleteAccessibleInterface(id);
}

void AccessibleAnnouncer::announce(const QString &text)
{
    // Stored before the activity check, so `text()` reports the latest announcement even when
    // accessibility is off.
    m_text = text;
    if (!QAccessible::isActive())
        return;
    // Registering hands the new interface to Qt's cache; from here on it is reached and deleted
    // through its id alone.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(new AnnouncementInterface(text));
    m_kept.append(id);
    // The event names the interface just registered, so registration has to come first for a
    // listener to find the object.
    QAccessibleEvent shown(QAccessible::accessibleInterface(id), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    // Trimming takes the oldest from the front: with a limit of 8, the ninth announcement deletes
    // the first. It runs after the event is sent, and the newest entry is never the one removed.
    while (m_kept.size() > kKept)
        QAccessible::deleteAccessibleInterface(m_kept.takeFirst());
}

} // namespace qvn

#include "moc_accessibleannouncer.cpp"
