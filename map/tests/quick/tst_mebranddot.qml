// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Map
import Quorvane.Ui

Item {
    id: root
    width: 100
    height: 100

    MeBrandDotView {
        id: dot
        manualClock: true
    }

    TestCase {
        name: "MeBrandDotView"
        when: windowShown

        function init() {
            SystemPrefs.reduceMotion = false;
            dot.pulsing = true;
            dot.updatePulse();
        }

        function cleanupTestCase() {
            SystemPrefs.reduceMotion = false;
        }

        function test_size() {
            compare(dot.width, 48);
            compare(dot.height, 48);
            compare(dot.haloColor.a.toFixed(2), "0.25");
        }

        function test_pulse() {
            verify(dot.animating);
            compare(dot.haloScale, 0.7);
            compare(dot.haloOpacity, 1);
            dot.advance(1.0);
            verify(dot.haloScale > 0.7 && dot.haloScale < 1.3, "scale " + dot.haloScale);
            verify(dot.haloOpacity > 0 && dot.haloOpacity < 1, "opacity " + dot.haloOpacity);
            // Ease-out: more than half-way after half the time.
            verify(dot.haloScale > 1.0);
            dot.advance(0.999);
            verify(dot.haloScale > 1.29);
            dot.advance(0.002); // the next cycle starts small again
            verify(dot.haloScale < 0.72);
        }

        function test_stopAtOnce() {
            dot.advance(0.5);
            dot.pulsing = false;
            dot.updatePulse();
            verify(!dot.animating);
            compare(dot.haloScale, 0.7);
            compare(dot.haloOpacity, 1);
            dot.advance(0.7);
            compare(dot.haloScale, 0.7);
        }

        function test_reduceMotionHolds() {
            SystemPrefs.reduceMotion = true;
            verify(!dot.animating);
            dot.updatePulse();
            verify(!dot.animating);
            for (let i = 0; i < 5; ++i) {
                dot.advance(0.37);
                compare(dot.haloScale, 0.7);
                compare(dot.haloOpacity, 1);
            }
            SystemPrefs.reduceMotion = false;
            dot.updatePulse();
            verify(dot.animating);
        }

        function test_recolour() {
            const light = dot.haloColor.toString(); // a copy, not a reference to the property
            dot.dark = true;
            verify(dot.haloColor.toString() !== light, light);
            dot.dark = false;
            compare(dot.haloColor.toString(), light);
        }
    }
}
