// SPDX-License-Identifier: MIT
#include "ui/kitfeedback.h"

#include "platform/feedback/desktopfeedback.h"

namespace qvn {

namespace {
Feedback *g_installed = nullptr;
}

Feedback &KitFeedback::current()
{
    if (g_installed)
        return *g_installed;
    static DesktopFeedback desktop;
    return desktop;
}

void KitFeedback::install(Feedback *feedback)
{
    g_installed = feedback;
}

} // namespace qvn
