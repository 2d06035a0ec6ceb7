// SPDX-License-Identifier: MIT
// Qt Quick tests of the sign-in screens (onboarding, sharing-key unlock) on a whole app against
// the in-process dev server: the real models at a small round count, haptics recorded, the
// server scripted through `signin`.
#include "shell/onboarding/tests/testscreens.h"
#include "tools/screentest/screenquicktest.h"
#include "ui/kitfeedback.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvane_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_ProfilePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "shell_onboarding_quick", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            qvn::KitFeedback::install(&env.feedback());
            qvn::testing::installSignInScreens(env, engine);
        });
}
