// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/fusionoptions.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qvn {

/// Changes to the fusion engine's tuning values for one replay or accuracy table, given as
/// NAME=VALUE with the field names of FusionOptions ("stepLengthM=0.5", "repOn=false"). They
/// measure what a default costs on the simulated walks; the app always runs the defaults.
/// Only the scalar fields can be set: numbers, whole numbers and switches (true/false). The
/// level elevations, the belief-shift mixture, the gate's options and the lifts come from the
/// trace as before. Value type; changes apply in the order they were added.
class FusionOptionOverrides
{
public:
    /// Adds one NAME=VALUE. False, with a message in `error` and nothing added, for an unknown
    /// name, a value that is not a finite number, a fraction for a whole-number field or
    /// anything but true/false for a switch.
    bool add(const QString &assignment, QString *error);
    /// Sets every added value on `options`.
    void applyTo(FusionOptions &options) const;

    [[nodiscard]] bool isEmpty() const { return m_assignments.isEmpty(); }
    /// The changes as given, normalised to NAME=VALUE, for a table's heading.
    [[nodiscard]] QStringList assignments() const { return m_assignments; }

private:
    struct Change
    {
        int field; ///< index into the field table
        double value; ///< a switch holds 0 or 1
    };
    QList<Change> m_changes;
    QStringList m_assignments;
};

} // namespace qvn
