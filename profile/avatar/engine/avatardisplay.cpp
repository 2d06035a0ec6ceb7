// SPDX-License-Identifier: MIT
#include "profile/avatar/engine/avatardisplay.h"

namespace qvn {

AvatarDisplay AvatarDisplay::choose(const std::optional<AvatarDTO> &record, const QString &extraPhotoUrl)
{
    AvatarDisplay display;
    if (!extraPhotoUrl.isEmpty())
        display.photoAddress = extraPhotoUrl;
    else if (record && record->kind == u"photo" && record->photoUrl && !record->photoUrl->isEmpty())
        display.photoAddress = record->photoUrl;
    if (!record)
        return display;
    if (record->kind == u"builder") {
        // A figure description that cannot be read counts as none: one bad value must not cost the friend
        // their figure, let alone the record it came in.
        const auto spec = record->spec ? AvatarSpec::fromJson(*record->spec) : std::nullopt;
        display.figure = spec.value_or(AvatarSpec::fallback);
    } else if (record->kind == u"preset") {
        const auto spec = record->presetId ? AvatarSpec::preset(*record->presetId) : std::nullopt;
        display.figure = spec.value_or(AvatarSpec::fallback);
    }
    return display;
}

} // namespace qvn
