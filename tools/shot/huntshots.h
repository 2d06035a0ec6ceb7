// SPDX-License-Identifier: MIT
#pragma once

class QCommandLineParser;

namespace qvn {

/// qvn-shot's beacon hunt: the real hunt page (`BeaconHuntView` with its `BeaconHuntScreen`) on
/// a stack in the phone window, as the "Improve accuracy" entry pushes it, against the
/// in-process dev server (its seeded campus beacons), the scanner fed by a replay on a clock of
/// its own, one state of tools/shot/hunt.states.json per picture:
///   qvn-shot --screen hunt --state NAME [--theme light|dark|parchment] --out PNG
///   qvn-shot --screen hunt --all DIR         every state in every theme
/// Every state starts afresh: the server's hunt back at its seed, no sightings, no awards. A
/// state is drawn in light and dark on one run of its steps, the look switched on the screen
/// they left; parchment runs them again.
/// Draw under Xvfb with Mesa: the hunt map needs OpenGL (the software renderer draws its plain
/// stand-in). A state is a list of steps run in order. Taken before the screen is made:
///   {"position": {"level": "QHV.HG.E", "lat": 46.95, "lon": 7.43, "spread": 4.5}}
///                                    the opener's position source gives that position
///   {"auth": "denied"}               the location permission (denied, whenInUse)
///   {"answer": {"path": P, "status": 200, "body": {…}}}  a canned answer to paths starting P
///   {"hold": "/api/beacons/hunt"}    requests starting so get no answer while the picture is made
///   {"cameraScene": {"depth": false, "limitedFrom": 3.6, "floorsHeld": true}}
///                                    the synthetic camera without its depth sensor, tracking
///                                    limited from that scene time on, floors that never load
/// Then, once the screen is ready and its first list has come (unless held):
///   {"windows": [-80, null, [-64, -71]]}  scan windows, one second apart: a number is the
///                                    selected beacon's dBm, null hears nothing, a list gives the
///                                    dBm of the list's rows in order (null: that row unheard)
///   {"select": 0}                    the list's row at that index starts the hunt
///   {"fault": "/api/beacons/hunt"}   from now on the server fails paths starting so (500)
///   {"refresh": true}                the list reloads, as the refresh button does
///   {"award": [{"kind": "placement", "key": "4:1021", "points": 5}]}
///                                    the next sightings upload earns those points; one window
///                                    hears the first row and the upload runs
///   {"trophy": true}                 the leaderboard is pushed (and its first answer awaited)
///   {"period": "all"}                the leaderboard's period
///   {"manual": true}                 the map placement sheet opens on the selected beacon
///   {"pin": [6, -4]}                 the placement's pin, metres east and north of the map's centre
///   {"submit": true}                 the placement is sent
///   {"advance": 1.5}                 the screen's clock moves on
///   {"idle": true}                   waits until no list or placement load runs
///   {"scrollTo": "objectName"}       the page scrolls that item to its top
/// The camera placement (over the selected beacon), its camera in the hunt's synthetic corridor:
///   {"camera": true}                 the camera placement opens
///   {"stand": [u, v, yaw, pitch]}    the camera stands at the floor point (x, −z) of the camera's
///                                    world, in metres, turned yaw° left of −z, pitched up pitch°
///   {"doors": true}                  the known-door sheet opens (and its list comes)
///   {"door": 1}                      the sheet's door at that row is picked where the camera stands
///   {"placeHere": true}, {"send": true}  "Place here", then the review's submit
///   {"film": 0.6}                    the camera runs on for that many seconds
/// Returns the exit code: 0 written, 1 not drawn or not written, 2 usage.
[[nodiscard]] int runHuntShots(const QCommandLineParser &parser);

} // namespace qvn
