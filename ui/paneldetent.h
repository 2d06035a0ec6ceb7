// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

/// The three resting positions of the kit's sheets. The order is meaningful: a detent is
/// above another when its raw value is larger (collapsed below half below full).
/// QML: `PanelDetent.Collapsed`, `PanelDetent.Half`, `PanelDetent.Full`.
namespace PanelDetents {
Q_NAMESPACE
QML_NAMED_ELEMENT(PanelDetent)

enum class Value : int { Collapsed = 0, Half = 1, Full = 2 };
Q_ENUM_NS(Value)

} // namespace PanelDetents

using PanelDetent = PanelDetents::Value;

/// All detents, lowest first.
inline constexpr PanelDetent kAllPanelDetents[]
    = { PanelDetent::Collapsed, PanelDetent::Half, PanelDetent::Full };
/// The detent for a raw value 0, 1 or 2; nothing for any other integer.
std::optional<PanelDetent> panelDetentFromRaw(int raw);
/// Display name used for the grabber's accessibility value, the screen-reader announcement
/// and the landing label: "Collapsed", "Half", "Full".
QString panelDetentName(PanelDetent detent);

} // namespace qvn
