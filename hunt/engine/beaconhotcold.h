// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QtCore/qobjectdefs.h>
#include <map>
#include <optional>

namespace qvn {

/// Hot/cold guidance towards one beacon: fed once per one-second scan window with the
/// beacon's RSSI (or a miss), the step count and the compass heading, it smooths the signal,
/// keeps its peak and the last 20 s of heard windows, learns per compass sector how much the
/// signal rose per metre walked that way, and answers with a trend and one piece of advice.
///
/// A plain value used on one thread; times are seconds since 1970, signals dBm, headings
/// degrees clockwise from north. Sector k (0…7) covers k·45° ± 22.5° (0 north, 2 east).
/// A gadget: QML reads `heat`, `ema` and `peak` (undefined while unheard), `missed` and
/// `trend` ("warmer", "colder", "steady", "lost").
struct BeaconHotCold
{
    Q_GADGET
    Q_PROPERTY(double heat READ heat)
    Q_PROPERTY(QVariant ema READ emaValue)
    Q_PROPERTY(QVariant peak READ peakValue)
    Q_PROPERTY(qint64 missed MEMBER missed)
    Q_PROPERTY(QString trend READ trendName)

public:
    struct Sample
    {
        double t = 0;
        double ema = 0; ///< the smoothed signal after this window
        qint64 steps = 0; ///< the step count then
        std::optional<double> heading;
    };

    struct Gain
    {
        double sum = 0; ///< dB per metre, summed
        qint64 n = 0;
    };

    enum class Trend { warmer, colder, steady, lost };

    /// One piece of advice; `turnDeg` is only meaningful for `turn`: the angle from the
    /// current heading to the best sector, positive to the right, in −180…180.
    struct Advice
    {
        enum class Kind { walk, warmer, colder, noChange, veryClose, lost, turn };
        Kind kind = Kind::walk;
        double turnDeg = 0;

        [[nodiscard]] QString text() const;
        /// The symbol name the screens draw beside the text.
        [[nodiscard]] QString symbol() const;
        friend bool operator==(const Advice &, const Advice &) = default;
    };

    double alpha = 0.3; ///< weight of a new reading in the moving average
    double nearRssi = -62.0; ///< average at or above which the beacon is very close
    std::optional<double> ema;
    std::optional<double> last;
    std::optional<double> peak;
    std::optional<double> peakAt;
    std::optional<double> firstHeard; ///< the first heard RSSI (not a time)
    qint64 missed = 0; ///< consecutive windows without the beacon
    QList<Sample> samples; ///< heard windows of the last 20 s, oldest first
    std::map<int, Gain> sectorGain; ///< sector → gains; ordered, so sectors are examined 0…7
    double lastGradientT = 0;

    /// One scan window: `rssi` none when the beacon was not heard.
    void update(std::optional<double> rssi, qint64 steps, std::optional<double> heading, double t);
    [[nodiscard]] Trend trend() const;
    [[nodiscard]] Advice advice(std::optional<double> heading) const;
    /// clamp((ema + 95) / 40, 0, 1): −95 dBm or weaker is 0, −55 or stronger 1; 0 unheard.
    [[nodiscard]] double heat() const;
    /// The trend as a word: "warmer", "colder", "steady" or "lost".
    [[nodiscard]] QString trendName() const;

    /// The sector with the greatest mean gain when that mean is at least 0.5 dB/m.
    [[nodiscard]] std::optional<int> bestSector() const;
    /// Mean direction of headings in degrees, 0…360; none for an empty list.
    [[nodiscard]] static std::optional<double> circularMean(const QList<double> &headings);
    /// The sector a heading falls in.
    [[nodiscard]] static int sectorOf(double heading);
    /// Angle from heading `h` to the centre of sector `s`, in −180…180, positive clockwise.
    [[nodiscard]] static double relativeAngle(int sector, double heading);

private:
    [[nodiscard]] QVariant emaValue() const { return ema ? QVariant(*ema) : QVariant(); }
    [[nodiscard]] QVariant peakValue() const { return peak ? QVariant(*peak) : QVariant(); }
    void updateGradient(double t);
    /// Index of the newest sample taken at least `seconds` before `before`; -1 when none.
    [[nodiscard]] qsizetype anchorIndex(double before, double seconds) const;
    [[nodiscard]] std::optional<Advice> turnAdvice(std::optional<double> heading) const;
};

} // namespace qvn
