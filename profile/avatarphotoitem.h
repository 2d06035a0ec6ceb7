// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQmlIntegration>

namespace qvn {

class AvatarEditorState;

/// The avatar editor's preview of a picked photo: the editor state's `photoImage` filling the
/// item's circle (the overflow cut), scaled by `photoZoom` about its centre, so the circle
/// shows exactly the square the upload keeps. Paints nothing without a picked photo. Drawn at
/// the item's size times the device pixel ratio. Main thread.
class AvatarPhotoItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        qvn::AvatarEditorState *editorState READ editorState WRITE setEditorState NOTIFY editorStateChanged)

public:
    explicit AvatarPhotoItem(QQuickItem *parent = nullptr);

    [[nodiscard]] AvatarEditorState *editorState() const { return m_state; }
    void setEditorState(AvatarEditorState *state);
    void paint(QPainter *painter) override;

signals:
    void editorStateChanged();

private:
    QPointer<AvatarEditorState> m_state;
};

} // namespace qvn
