// SPDX-License-Identifier: MIT
#pragma once
// The QML modules the app's scene imports, linked statically: include this header in exactly
// one source file of a program that shows the scene (the program, a screen test), which must
// link `qvn_shellplugin`.

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvane_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_LaunchPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_NavigatePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SocialsPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_FoodPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_TimetablePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_ProfilePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_MotionPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_ContributePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_HuntPlugin)
