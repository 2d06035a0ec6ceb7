// SPDX-License-Identifier: MIT
#pragma once

#include "navigate/routepanelrules.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The route panel's measured heights and the resting heights derived from them. The panel's
/// header, summary and step list report their heights from their own change handlers; a report
/// within half a point of the stored height (or not a finite, non-negative number) is dropped,
/// so the sheet and its content never chase each other. Starts from 60, 180 and 280 (each panel
/// makes its own). Points. `heightsChanged` only on a real change. Main thread only.
class NavRoutePanelHeights : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY heightsChanged)
    Q_PROPERTY(double headerHeight READ headerHeight NOTIFY heightsChanged)
    Q_PROPERTY(double summaryHeight READ summaryHeight NOTIFY heightsChanged)
    Q_PROPERTY(double stepsHeight READ stepsHeight NOTIFY heightsChanged)
    Q_PROPERTY(double collapsed READ collapsed NOTIFY heightsChanged)
    Q_PROPERTY(double half READ half NOTIFY heightsChanged)
    Q_PROPERTY(double full READ full NOTIFY heightsChanged)

public:
    using QObject::QObject;

    [[nodiscard]] double availableHeight() const { return m_available; }
    void setAvailableHeight(double height);
    [[nodiscard]] double headerHeight() const { return m_header; }
    [[nodiscard]] double summaryHeight() const { return m_summary; }
    [[nodiscard]] double stepsHeight() const { return m_steps; }
    [[nodiscard]] double collapsed() const { return m_heights.collapsed; }
    [[nodiscard]] double half() const { return m_heights.half; }
    [[nodiscard]] double full() const { return m_heights.full; }

    Q_INVOKABLE void reportHeader(double height);
    Q_INVOKABLE void reportSummary(double height);
    Q_INVOKABLE void reportSteps(double height);

signals:
    void heightsChanged();

private:
    void report(double &stored, double measured);
    void update();

    double m_available = 800;
    double m_header = kRoutePanelHeaderH;
    double m_summary = kRoutePanelSummaryH;
    double m_steps = kRoutePanelStepsH;
    RoutePanelHeights m_heights = routePanelHeights(m_header, m_summary, m_steps, m_available);
};

} // namespace qvn
