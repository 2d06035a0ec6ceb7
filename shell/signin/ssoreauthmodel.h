// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/authrecords.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace qvn {

class AppModel;
class SSOLoginCoordinator;

/// The model of the sheet that renews an expired portal session in place ("Sign in again"):
/// a session from the portal's page is adopted (without a sign-in mode, so the direct route
/// is learnt again), the sheet closes and the app's services start again; any failure of the
/// page shows one fixed text. "Later" only closes the sheet; "Log out" closes it and signs out
/// fully. Main thread; lives as long as the sheet.
class SSOReauthModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by PortalScreens")
    Q_PROPERTY(QString failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr const char *kFailedText = "QHV sign-in did not complete. Try again.";

    using Adopt = std::function<QCoro::Task<void>(SSOSessionDTO, std::optional<AuthModeDTO>)>;

    /// `app` must outlive the model; `adopt` hands a session over (PortalSession).
    SSOReauthModel(AppModel &app, Adopt adopt, QObject *parent = nullptr);

    /// Text of the last failed attempt; empty until one failed. A later success does not clear
    /// it before the sheet closes.
    [[nodiscard]] const QString &failed() const { return m_failed; }
    [[nodiscard]] bool busy() const { return m_busy; }

    /// The page delivered a session to `coordinator`'s sheet.
    Q_INVOKABLE void sessionDelivered(qvn::SSOLoginCoordinator *coordinator);
    /// The page reported a failure; its own text is not shown.
    Q_INVOKABLE void pageFailed(const QString &detail);
    Q_INVOKABLE void later();
    Q_INVOKABLE void logOut();

    QCoro::Task<void> renew(SSOSessionDTO session);

Q_SIGNALS:
    void failedChanged();
    void busyChanged();

private:
    void setBusy(bool busy);

    AppModel &m_app;
    Adopt m_adopt;
    QString m_failed;
    bool m_busy = false;
};

} // namespace qvn
