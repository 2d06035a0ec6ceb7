// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

namespace qvn {

/// Has the screen reader speak a text, through the desktop's accessibility bus (AT-SPI).
///
/// Qt 6.4 has no announcement event and its AT-SPI bridge exposes no live regions, so the
/// announcer is an object of the accessibility tree that no one sees on screen: a child of the
/// application with the role notification. Each announcement makes the text its name and
/// reports it as showing ("object:state-changed:showing"), which is how desktop notifications
/// reach a screen reader; Orca speaks a notification that becomes showing by its name.
///
/// Works where Qt's AT-SPI bridge runs (the xcb platform with accessibility on); elsewhere
/// `announce` only keeps the text. Needs a QGuiApplication. Threads: main thread.
class AccessibleAnnouncer final : public QObject
{
    Q_OBJECT

public:
    explicit AccessibleAnnouncer(QObject *parent = nullptr);
    ~AccessibleAnnouncer() override;

    void announce(const QString &text);
    /// The last text announced: the object's accessible name.
    [[nodiscard]] QString text() const { return m_text; }

private:
    QString m_text;
    QAccessible::Id m_id = 0; ///< of the object's accessible interface, once made
};

} // namespace qvn
