// SPDX-License-Identifier: MIT
import QtQuick

// Content the gate builds from its file in the gate's tests.
Rectangle {
    objectName: "gateContent"
    color: "white"
}
