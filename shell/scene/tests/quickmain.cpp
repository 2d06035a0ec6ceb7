// SPDX-License-Identifier: MIT
// Qt Quick tests of the app's scene (root view, tab shell, header) on a whole app against the
// in-process dev server: the real app model signed in as the demo user, its shell model as
// the `ShellApp` singleton, the sign-in screens' models at a small round count, haptics
// recorded, and the navigate tab's services (the sample campus).
#include "core/appmodel.h"
#include "navigate/tests/screen/navigatetestservices.h"
#include "shell/onboarding/tests/testscreens.h"
#include "shell/scene/shellapp.h"
#include "shell/scene/shellqmlmodules.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "ui/kitfeedback.h"

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "shell_quick", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            qvn::KitFeedback::install(&env.feedback());
            // Owned by the app model, so it goes with the environment.
            new qvn::ShellApp(env.app(), &env.app());
            qvn::testing::installSignInScreens(env, engine);
            const qvn::NavigateScreen::Services navigate = qvn::testing::navigateTestServices(env, &engine);
            qvn::NavigateScreen::install(&navigate);
        });
}
