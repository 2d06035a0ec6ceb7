// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QString>

namespace qvn {

/// Has the screen reader speak a text, through the desktop's accessibility bus (AT-SPI).
///
/// Qt 6.4 has no announcement event and its AT-SPI bridge exposes no live regions, so each
/// announcement is an object of the accessibility tree that no one sees on screen: a child of
/// the application with the role notification, named by the text, reported as showing
/// ("object:state-changed:showing"). That is how desktop notifications reach a screen reader:
/// Orca 43 speaks it as "notification <text>". Every announcement is an object of its own with
/// its text fixed, because a screen reader reads the name when it gets to the event: one object
/// renamed quickly would be read with the later text twice (and Orca drops the repeat). The
/// last `kKept` stay, for a screen reader that is behind.
///
/// Works where Qt's AT-SPI bridge runs (the xcb platform with accessibility on); elsewhere
/// `announce` only keeps the text. Needs a QGuiApplication. Threads: main thread.
class AccessibleAnnouncer final : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kKept = 8;

    explicit AccessibleAnnouncer(QObject *parent = nullptr);
    ~AccessibleAnnouncer() override;

    void announce(const QString &text);
    /// The last text announced.
    [[nodiscard]] QString text() const { return m_text; }

private:
    QString m_text;
    QList<QAccessible::Id> m_kept; ///< the announcements' interfaces, oldest first
};

} // namespace qvn
