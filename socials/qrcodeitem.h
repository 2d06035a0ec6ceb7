// SPDX-License-Identifier: MIT
#pragma once

#include "platform/qrcode/qrencoder.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

/// Draws `text` as a QR code (error correction M, a one-module white border), as large as fits
/// the item keeping it square and centred. Every module is a whole number of device pixels and
/// edges are never smoothed, so the code stays sharp at any size. `valid` is false when the
/// text cannot be encoded (empty, or too long for a QR code); the item then draws nothing and
/// its view shows a symbol instead.
///
/// Threads: main thread (the scene graph's painting thread reads only the encoded matrix).
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
    /// Modules per side, the border included; 0 when not valid.
    Q_PROPERTY(int modules READ modules NOTIFY validChanged)

public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] bool valid() const { return m_matrix.has_value(); }
    [[nodiscard]] int modules() const { return m_matrix ? m_matrix->size + 2 : 0; }

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void validChanged();

private:
    QString m_text;
    std::optional<QrMatrix> m_matrix;
};

} // namespace qvn
