// SPDX-License-Identifier: MIT
#include "platform/announcements/accessibleannouncer.h"

#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QPointer>

namespace qvn {

namespace {

/// The announcer in the accessibility tree: a leaf under the application, role notification,
/// named by the text, never on screen and never focused.
class AnnouncementInterface final : public QAccessibleInterface
{
public:
    explicit AnnouncementInterface(AccessibleAnnouncer *announcer)
        : m_announcer(announcer)
    {
    }

    bool isValid() const override { return !m_announcer.isNull(); }
    QObject *object() const override { return m_announcer.data(); }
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
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && m_announcer ? m_announcer->text() : QString();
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
    QPointer<AccessibleAnnouncer> m_announcer;
};

} // namespace

AccessibleAnnouncer::AccessibleAnnouncer(QObject *parent)
    : QObject(parent)
{
}

AccessibleAnnouncer::~AccessibleAnnouncer()
{
    if (m_id != 0)
        QAccessible::deleteAccessibleInterface(m_id);
}

void AccessibleAnnouncer::announce(const QString &text)
{
    m_text = text;
    if (!QAccessible::isActive())
        return;
    if (m_id == 0)
        m_id = QAccessible::registerAccessibleInterface(new AnnouncementInterface(this));
    QAccessibleInterface *interface = QAccessible::accessibleInterface(m_id);
    // The name first, so that a screen reader that caches names reads the new text.
    QAccessibleEvent named(interface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(interface, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace qvn
