// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Shell

// The program's one window: phone-sized, its content rebuilt by the themed root whenever the
// parchment theme is switched on or off (the app model and theme store live on).
PhoneWindow {
    visible: true
    content: Component {
        AppScene {}
    }
}
