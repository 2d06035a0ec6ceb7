// SPDX-License-Identifier: MIT
#pragma once

class QTextStream;

namespace qvn {

class LocationService;
class PositionProvider;

/// Prints, while the app has no window, what the location side decides: the provider's status
/// and building, each new current position (source, coordinate, level, accuracy) and the campus
/// state ("qvn.campusEntered", background updates on campus on or off). Lines go to `out` as
/// the signals arrive; the objects must outlive the connections (they end with `service`).
void reportLocation(LocationService &service, PositionProvider &provider, QTextStream &out);

} // namespace qvn
