// SPDX-License-Identifier: MIT
#pragma once

// Route groups of the dev server, one file each; a later feature adds its own group the same
// way and registers it in DevServer's constructor.

#include "tools/devserver/devrouter.h"
#include "tools/devserver/devstate.h"

namespace qvn::dev {

class DevServer;
class DevRelay;

/// "/api/auth/login", "/api/auth/logout", "/api/auth/mode", "/api/health"; with admin also
/// "/__dev/auth-key" (a user's sign-in key) and "/__dev/auth-mode" (what the mode answers).
void addAuthRoutes(DevRouter &router, DevState &state, bool admin);
/// "/api/me" (GET, PATCH).
void addMeRoutes(DevRouter &router, DevState &state);
/// "/api/friends…", "/api/groups…", "/api/users/search".
void addSocialRoutes(DevRouter &router, DevState &state);
/// "/api/bundles/manifest".
void addManifestRoutes(DevRouter &router, DevState &state);
/// "/bundles/{folder}/{revision}/{file}"; with admin also "/__dev/bundles".
void addBundleRoutes(DevRouter &router, DevState &state, bool admin);
/// "/api/keys/account" (GET, PUT), "/api/keys/devices" (PUT), "/api/keys/users/{id}" (GET).
/// A key upload publishes {"type": "keys_changed", "user_id"} on "vismo:#<id>" of everyone
/// who shares with the uploader.
void addKeyRoutes(DevRouter &router, DevState &state, DevRelay &relay);
/// Location sharing: "/api/vismo/sharing" (GET, PUT), "/api/vismo/blobs" (POST),
/// "/api/vismo/inbox" (GET); with admin also "/__dev/relay/drop" ({"down": bool}: the relay
/// goes away and refuses connections until brought back).
void addVismoRoutes(DevRouter &router, DevState &state, DevRelay &relay, bool admin);
/// Publishes {"type": "keys_changed", "user_id"} to everyone sharing with the user now.
/// Call without holding the state's lock, on the server's thread.
void publishKeysChanged(DevState &state, DevRelay &relay, const QString &userId);
/// "/api/realtime/token"; with admin also "/__dev/publish" and "/__dev/relay".
void addRealtimeRoutes(DevRouter &router, DevRelay &relay, bool admin);
/// "/venue/…": the venue bundle files of the sample campus (DevVenueFiles, a child of the server).
void addVenueRoutes(DevRouter &router, DevServer &server);
/// "/api/courses/search", "/api/me/courses…", "/api/me/schedule" (DevTimetable, a child of
/// the server); with admin also the hooks "/__dev/timetable" and "/__dev/timetable/release".
void addTimetableRoutes(DevRouter &router, DevServer &server, bool admin);
/// Group lunch: "/api/food/canteens", "/api/food/dishes", "/api/food/sessions…"; with admin
/// also the lunch hooks "/__dev/food" (POST: switches, bots, raw publish; GET: the last lunch
/// request as the server saw it).
void addFoodRoutes(DevRouter &router, DevServer &server, bool admin);
/// The other members of today's open sessions (or of the one given) swipe and finish now;
/// each changed session is published. Returns how many sessions acted. Any thread.
int actLunchBots(DevServer &server, const QString &sessionId = {});
/// The offline base map, public as a tile service is: "/tiles/planet" (a TileJSON-shaped
/// descriptor whose "geojson" names the file) and "/tiles/planet.geojson" (the campus folder's
/// "basemap/planet.geojson"); both 404 when the campus folder has none.
void addTileRoutes(DevRouter &router, DevServer &server);
/// Route problem reports: "/api/route/reports" (POST), "/api/route/avoid" (GET); with admin
/// also "/__dev/route-reports" (POST: threshold, daily limit, refresh_s, overridden_blocked;
/// GET: those and the stored reports).
void addRouteReportRoutes(DevRouter &router, DevServer &server, bool admin);
/// Room occupancy: "/api/occupancy?building=<code>" (the campus folder's
/// "occupancy/rooms.json"); with admin also "/__dev/occupancy" (replace a building's records
/// and publish on "occupancy:<code>").
void addOccupancyRoutes(DevRouter &router, DevServer &server, bool admin);
/// Moves one room to its next band and publishes on its building's channel (the program's
/// --occupancy-every); returns the building, or empty when there are no records. Any thread.
QString changeOccupancy(DevServer &server);
/// Profile photos: POST "/api/me/photo" (a JPEG or PNG of at most 5 MB in a multipart body;
/// 400 for anything else, 413 when larger) keeps the bytes and answers a new address per
/// upload, "/api/users/<id>/photo/<n>"; DELETE "/api/me/photo" drops it. GET of the current
/// address serves the owner, their friends and group co-members, 404 to everyone else and for
/// an older address. A seeded user's photo is read from the campus folder's "media/people/".
void addPhotoRoutes(DevRouter &router, DevServer &server);
/// "/media/<path>": the campus folder's "media/" pictures, public as the kit's image loader
/// sends no credentials; "." and ".." segments and paths leaving the folder give 404.
void addMediaRoutes(DevRouter &router, DevServer &server);
/// The room-information service's stand-in, public as the service is: "/roominfo?path=
/// /v2/rooms/<key>&lang=en" and "/roominfo?path=/v2/files/<id>" from the campus folder's
/// "roominfo/"; an unknown key or file, or another path, gives 404 (DevRoomInfo counts keys).
void addRoomInfoRoutes(DevRouter &router, DevServer &server);
/// GET "/api/search?q=…[&lat=…&lon=…]": a JSON array of search hits: people (friends and
/// discoverable users) and the user's groups from the state, then courses and lecturers of
/// `DevState::searchCatalogue`, then the rooms the campus's search database finds (ranked
/// around lat/lon when both read as coordinates). A missing or blank "q" gives [].
void addSearchRoutes(DevRouter &router, DevServer &server);
/// POST "/api/route": a route request body ("from" and "to" each with "room_id", "poi_id" or
/// "point" {lon, lat, level_id}; "step_free"; "vertical") planned on the campus's walk graph
/// as the phone plans it, answered with the route. 400 with "detail" for a body that is not a
/// JSON object, an endpoint without a place, a point without finite coordinates or an unknown
/// vertical; 404 for an unknown room or point of interest, and for no route:
/// {"detail": "no route between rooms"} (or {"reason": …} while DevState::noRouteReason is set).
void addRouteRoutes(DevRouter &router, DevServer &server);
/// POST "/api/contribute/motion": one gzip-compressed "qvn-motion/1" recording ("Content-Type:
/// application/x-ndjson", "Content-Encoding: gzip", "X-Recording-Id"), kept once per
/// identifier: 201 the first time, 200 for a known identifier (the first copy stays); 400 with
/// "detail" for a missing header, bad gzip or a recording that does not read; 413 over 64 MB
/// (sent or unpacked). With admin also GET "/__dev/motion": every stored recording (id, user,
/// bytes, lines per type, footer, the three headers as sent), or with "?id=" its bytes.
void addMotionRoutes(DevRouter &router, bool admin);

/// Map contribution: "/api/v2/sessions/{id}" (PUT), ".../chunks/{n}" (PUT: 400 unless gzip
/// of a JSON object with this "session_id" and "seq", 409 when held already, 413 over 8 MB),
/// ".../finish" (POST: a summary from the chunks' "taps"), "/api/v2/missions/plan" (POST: a
/// walk along a corridor of the sample campus near "near", "lat"/"lon" or the default
/// building; legs per level with "to_level"), "/api/v2/blocked", "/api/v2/leaderboard",
/// "/api/v2/coverage?building=", "/api/v2/missions/{id}/feedback[/{fid}]"; with admin also
/// "/__dev/contribute" (GET: sessions with decoded chunks and finishes, plans, reports,
/// notes; POST: "plan" "walk"/"none"/"message", "message", "detour", "think_polls",
/// "verdict", "reset").
void addContributeRoutes(DevRouter &router, DevServer &server, bool admin);
/// The beacon hunt (see DevBeacons): GET "/api/beacons/hunt?lat&lon&level&building&limit"
/// (beacons not yet confirmed, those of the building only when one is named, the level's
/// first, nearest first, `limit` clamped to 1…50, with "tips"), POST "/api/beacons/sightings"
/// and "/api/beacons/placements" (400 with "detail" for a body that is not a JSON object,
/// is over 1 MB or has a field of the wrong kind; 404 for a placement of an unknown beacon),
/// GET "/api/beacons/leaderboard?period=day|week|all" (rows, "me", "rules"). With admin also
/// "/__dev/beacons" (GET: what arrived; POST {"reset": true} or {"hunt": seed}).
void addBeaconRoutes(DevRouter &router, DevServer &server, bool admin);
/// "/__dev/faults", "/__dev/reset", "/__dev/echo", "/__dev/hold" (held answers: POST {"hold":
/// prefix}, {"stop": prefix} ("" for all), {"release": id}; POST and GET answer {"held": [{id,
/// method, path, query, body, client_gone}]}), GET "/__dev/counts" (requests per path so far).
void addAdminRoutes(DevRouter &router, DevServer &server);

} // namespace qvn::dev
