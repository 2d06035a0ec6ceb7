// SPDX-License-Identifier: MIT
#include "ui/kithaptics.h"

#include "platform/feedback/feedback.h"
#include "ui/kitfeedback.h"

namespace qvn {

// Forwards each call to whichever feedback object is current at that moment, so a later install
// takes effect at once.
void KitHaptics::lightImpact() const
{
    KitFeedback::current().impact(ImpactStyle::Light);
}

void KitHaptics::selection() const
{
    KitFeedback::current().selection();
}

} // namespace qvn

#include "moc_kithaptics.cpp"
