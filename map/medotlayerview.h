// SPDX-License-Identifier: MIT
#pragma once

#include <QQuickPaintedItem>

namespace qvn {

/// The own-position dot inside `MeBrandDotView`: draws the dot image of `MarkerArt` for its
/// `dark` flag and the parchment flag at the moment it paints, into its own bounds
/// (`MeBrandDotView` gives it 44 × 44). Transparent; takes no input. Main thread.
class MeDotLayerView : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit MeDotLayerView(QQuickItem *parent = nullptr);

    void setDark(bool dark);
    [[nodiscard]] bool dark() const { return m_dark; }
    void paint(QPainter *painter) override;

private:
    bool m_dark = false;
};

} // namespace qvn
