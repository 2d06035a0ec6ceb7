// SPDX-License-Identifier: MIT
#include "tools/fusionreplay/fusionoptionoverrides.h"

#include <cmath>
#include <type_traits>
#include <variant>

namespace qvn {

namespace {

// Ties an option's text name to the member it sets. The pointer type held in `member` also decides
// how add() checks the text and how applyTo() converts the number, so a table entry needs no type
// tag of its own.
struct Field
{
    const char *name;
    // The declared type of the field picks the alternative. A field of another type, such as
    // float, would not compile here until the variant and both functions using it handle that
    // type.
    std::variant<double FusionOptions::*, int FusionOptions::*, bool FusionOptions::*> member;
};

// Every scalar field of FusionOptions, in its order.
const Field kFields[] = {
    { "stepLengthM", &FusionOptions::stepLengthM },
    { "pdrSnapRadiusM", &FusionOptions::pdrSnapRadiusM },
    { "pdrMinBelief", &FusionOptions::pdrMinBelief },
    { "maxSpeedMps", &FusionOptions::maxSpeedMps },
    { "levelSwitchP", &FusionOptions::levelSwitchP },
    { "levelSwitchN", &FusionOptions::levelSwitchN },
    { "levelStrictN", &FusionOptions::levelStrictN },
    { "levelStrictP", &FusionOptions::levelStrictP },
    { "levelFarM", &FusionOptions::levelFarM },
    { "levelFarN", &FusionOptions::levelFarN },
    { "baroNoChangeM", &FusionOptions::baroNoChangeM },
    { "baroChangeM", &FusionOptions::baroChangeM },
    { "posNoiseFactor", &FusionOptions::posNoiseFactor },
    { "minSpreadM", &FusionOptions::minSpreadM },
    { "accelNoiseWalk", &FusionOptions::accelNoiseWalk },
    { "accelNoiseStill", &FusionOptions::accelNoiseStill },
    { "stillRFactor", &FusionOptions::stillRFactor },
    { "gateChi2", &FusionOptions::gateChi2 },
    { "snapM", &FusionOptions::snapM },
    { "accSpreadFactor", &FusionOptions::accSpreadFactor },
    { "gpsMaxAccM", &FusionOptions::gpsMaxAccM },
    { "gpsBlendMaxBeacons", &FusionOptions::gpsBlendMaxBeacons },
    { "gpsBlendMinSpreadM", &FusionOptions::gpsBlendMinSpreadM },
    { "bleStaleS", &FusionOptions::bleStaleS },
    { "resetGapS", &FusionOptions::resetGapS },
    { "reacqN", &FusionOptions::reacqN },
    { "reacqWin", &FusionOptions::reacqWin },
    { "reacqConsistM", &FusionOptions::reacqConsistM },
    { "catchUpMps", &FusionOptions::catchUpMps },
    { "catchUpS", &FusionOptions::catchUpS },
    { "snapMaxM", &FusionOptions::snapMaxM },
    { "repOn", &FusionOptions::repOn },
    { "repResidDb", &FusionOptions::repResidDb },
    { "repAlpha", &FusionOptions::repAlpha },
    { "repMin", &FusionOptions::repMin },
    { "repForgive", &FusionOptions::repForgive },
    { "repNbhdM", &FusionOptions::repNbhdM },
    { "repMaxAccM", &FusionOptions::repMaxAccM },
    { "connM", &FusionOptions::connM },
    { "connMemS", &FusionOptions::connMemS },
    { "noConnN", &FusionOptions::noConnN },
    { "noConnP", &FusionOptions::noConnP },
    { "floorRecWin", &FusionOptions::floorRecWin },
    { "floorRecFrac", &FusionOptions::floorRecFrac },
    { "baroLedOn", &FusionOptions::baroLedOn },
    { "baroLedWinS", &FusionOptions::baroLedWinS },
    { "baroLedFrac", &FusionOptions::baroLedFrac },
    { "baroLedStableS", &FusionOptions::baroLedStableS },
    { "baroLedStableM", &FusionOptions::baroLedStableM },
    { "baroLedFreshS", &FusionOptions::baroLedFreshS },
    { "baroLedMinMass", &FusionOptions::baroLedMinMass },
    { "baroLedMaxContraP", &FusionOptions::baroLedMaxContraP },
    { "baroLedVetoHeard", &FusionOptions::baroLedVetoHeard },
    { "baroLedBoost", &FusionOptions::baroLedBoost },
    { "clampAcrossInit", &FusionOptions::clampAcrossInit },
    { "gapVelMps", &FusionOptions::gapVelMps },
    { "envGate", &FusionOptions::envGate },
    { "liftNearM", &FusionOptions::liftNearM },
    { "liftCatchM", &FusionOptions::liftCatchM },
    { "liftVertMps", &FusionOptions::liftVertMps },
    { "liftVertS", &FusionOptions::liftVertS },
    { "liftRateWinS", &FusionOptions::liftRateWinS },
    { "liftStopMps", &FusionOptions::liftStopMps },
    { "liftStopS", &FusionOptions::liftStopS },
    { "liftWalkSteps", &FusionOptions::liftWalkSteps },
    { "liftStepWinS", &FusionOptions::liftStepWinS },
    { "liftExitSteps", &FusionOptions::liftExitSteps },
    { "liftExitStepWinS", &FusionOptions::liftExitStepWinS },
    { "liftAwayM", &FusionOptions::liftAwayM },
    { "liftAwayMaxM", &FusionOptions::liftAwayMaxM },
    { "liftAwayN", &FusionOptions::liftAwayN },
    { "liftAwayConsistM", &FusionOptions::liftAwayConsistM },
    { "liftRssiWin", &FusionOptions::liftRssiWin },
    { "liftRssiFrac", &FusionOptions::liftRssiFrac },
    { "liftRssiDropDb", &FusionOptions::liftRssiDropDb },
    { "liftRssiHoldS", &FusionOptions::liftRssiHoldS },
    { "liftAccM", &FusionOptions::liftAccM },
    { "liftIdleS", &FusionOptions::liftIdleS },
    { "liftReenterS", &FusionOptions::liftReenterS },
    { "liftExitCatchS", &FusionOptions::liftExitCatchS },
    { "liftExitGraceS", &FusionOptions::liftExitGraceS },
};

// Exact, case-sensitive search from the front. The result is stored in Change::field and used
// later to index the same constant table, so -1 must be turned away before a change is recorded.
int fieldIndex(const QString &name)
{
    for (int i = 0; i < int(std::size(kFields)); ++i) {
        if (name == QLatin1String(kFields[i].name))
            return i;
    }
    return -1;
}

} // namespace

// Checks everything first and records last, so a refused assignment leaves the object as it was.
// `error` is written without a null check on refusal and left untouched on success.
bool FusionOptionOverrides::add(const QString &assignment, QString *error)
{
    // The first "=" splits the text, so "stepLengthM=1=2" has the value "1=2", which then fails as
    // a number.
    const qsizetype eq = assignment.indexOf(u'=');
    // Without "=" the index is -1 and left() returns the whole string, so the message can quote
    // what was given. Even a known name is then refused by the test on `eq` below.
    const QString name = assignment.left(eq).trimmed();
    const QString text = eq < 0 ? QString() : assignment.mid(eq + 1).trimmed();
    const int field = fieldIndex(name);
    if (eq < 0 || field < 0) {
        *error = QStringLiteral("unknown option \"%1\" (NAME=VALUE with a name of FusionOptions)").arg(name);
        return false;
    }
    double value = 0;
    bool ok = false;
    if (std::holds_alternative<bool FusionOptions::*>(kFields[field].member)) {
        // Only these two lower-case words pass; "1", "True" and an empty text are refused.
        ok = text == QLatin1String("true") || text == QLatin1String("false");
        value = text == QLatin1String("true") ? 1 : 0;
    } else {
        value = text.toDouble(&ok);
        ok = ok && std::isfinite(value);
        // "3" and "3.0" pass for a whole-number field, "2.5" and "3e9" do not. The bound of 1e9
        // fits a 32-bit int, which keeps the later cast from double in range and exact.
        if (ok && std::holds_alternative<int FusionOptions::*>(kFields[field].member))
            ok = value == std::trunc(value) && std::abs(value) <= 1e9;
    }
    if (!ok) {
        *error = QStringLiteral("option %1 cannot take \"%2\"").arg(name, text);
        return false;
    }
    // Both lists grow together, one entry per accepted assignment, so isEmpty() can speak for both
    // by asking only one. The text is rebuilt from the trimmed parts: " repOn = false " is listed
    // as "repOn=false". Setting a name twice keeps both entries.
    m_changes.append({ field, value });
    m_assignments.append(name + u'=' + text);
    return true;
}

void FusionOptionOverrides::applyTo(FusionOptions &options) const
{
    // Goes through the changes in the order added, so with "repMin=0.2" followed by "repMin=0.3"
    // the field ends at 0.3. Fields without a change keep the value `options` came with.
    for (const Change &c : m_changes) {
        // The generic lambda is compiled once for each of the three pointer types, and T becomes
        // the type of the field itself. The index comes from add(), which stores none outside the
        // table.
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(options.*member)>;
                // A switch was stored as 0 or 1 and is turned back by comparison; the other branch
                // casts, which loses nothing for an int because add() let only whole numbers
                // through.
                if constexpr (std::is_same_v<T, bool>)
                    options.*member = c.value != 0;
                else
                    options.*member = T(c.value);
            },
            kFields[c.field].member);
    }
}

} // namespace qvn
