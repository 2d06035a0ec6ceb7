// SPDX-License-Identifier: MIT
#include "contribute/screens/blockedsheetmodel.h"

#include "contribute/screens/contributescreen.h"
#include "contribute/walk/contributecontroller.h"
#include "core/async.h"
#include "platform/feedback/feedback.h"

#include <QCoreApplication>
#include <array>

namespace qvn {

namespace {

using Reason = ContributeController::BlockReason;

// One choice on the sheet. A row's place in kReasons is the index that select() takes, m_reason
// holds and submit() turns back into the enum value, so the three agree only while they share this
// table.
struct ReasonRow
{
    Reason reason;
    const char *title;
    const char *symbol;
};

// The array size must match the rows: a missing one would be filled with null strings.
// QT_TRANSLATE_NOOP only marks a title for extraction, so its context has to equal the one
// reasons() passes to translate().
constexpr std::array<ReasonRow, 6> kReasons { {
    { Reason::lockedDoor, QT_TRANSLATE_NOOP("BlockedSheet", "Locked door"), "lock.fill" },
    { Reason::staffOnly, QT_TRANSLATE_NOOP("BlockedSheet", "Staff / badge only"), "person.badge.key.fill" },
    { Reason::construction, QT_TRANSLATE_NOOP("BlockedSheet", "Construction"), "hammer.fill" },
    { Reason::pathMissing, QT_TRANSLATE_NOOP("BlockedSheet", "Path doesn't exist"),
        "point.topleft.down.to.point.bottomright.curvepath" },
    { Reason::tooCrowded, QT_TRANSLATE_NOOP("BlockedSheet", "Too crowded (temporary)"), "person.3.fill" },
    { Reason::other, QT_TRANSLATE_NOOP("BlockedSheet", "Other"), "questionmark.circle" },
} };

} // namespace

BlockedSheetModel::BlockedSheetModel(QObject *parent)
    : QObject(parent)
{
}

ContributeController *BlockedSheetModel::controller() const
{
    return m_screen ? m_screen->controller() : nullptr;
}

void BlockedSheetModel::setScreen(ContributeScreen *screen)
{
    if (screen == m_screen)
        return;
    // Done before m_rerouting is overwritten; otherwise the former screen's controller would keep
    // signalling through this model.
    disconnect(m_rerouting);
    m_screen = screen;
    if (ContributeController *c = controller())
        m_rerouting = connect(c, &ContributeController::reroutingChanged, this, [this] {
            emit reroutingChanged();
            emit canSubmitChanged();
        });
    emit screenChanged();
    // The new controller may differ in its rerouting state, on which the button's label and
    // canSubmit both depend, so both are announced without comparing.
    emit reroutingChanged();
    emit canSubmitChanged();
}

QVariantList BlockedSheetModel::reasons()
{
    QVariantList rows;
    for (const ReasonRow &row : kReasons)
        rows << QVariantMap { { QStringLiteral("raw"), ContributeController::blockReasonRaw(row.reason) },
            { QStringLiteral("title"), QCoreApplication::translate("BlockedSheet", row.title) },
            { QStringLiteral("symbol"), QString::fromLatin1(row.symbol) } };
    return rows;
}

void BlockedSheetModel::setNote(const QString &note)
{
    if (note == m_note)
        return;
    m_note = note;
    emit noteChanged();
}

// False without a controller, which means canSubmit() alone does not prove there is one; submit()
// checks for it separately.
bool BlockedSheetModel::rerouting() const
{
    const ContributeController *c = controller();
    return c && c->rerouting();
}

QString BlockedSheetModel::submitLabel() const
{
    return rerouting() ? QCoreApplication::translate("BlockedSheet", "Finding another way…")
                       : QCoreApplication::translate("BlockedSheet", "Report & find another way");
}

void BlockedSheetModel::select(int index)
{
    if (index < 0 || index >= int(kReasons.size()))
        return;
    // Comes before the check for an unchanged choice, so tapping the chosen reason again is still
    // felt although no signal follows.
    if (m_screen && m_screen->feedback())
        m_screen->feedback()->selection();
    if (index == m_reason)
        return;
    m_reason = index;
    emit reasonChanged();
    emit canSubmitChanged();
}

// canSubmit() reads m_sending, so each real change has to announce both properties.
void BlockedSheetModel::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    emit sendingChanged();
    emit canSubmitChanged();
}

void BlockedSheetModel::submit()
{
    ContributeController *c = controller();
    if (!c || !canSubmit())
        return;
    // Set before reportBlocked() is called below, so a second submit() arriving meanwhile finds
    // canSubmit() false and starts nothing.
    setSending(true);
    QPointer<BlockedSheetModel> self(this);
    // The controller's own task carries the report to its end; this one only waits for it, and
    // touches the sheet only while the sheet is still there.
    detach(
        [](QPointer<BlockedSheetModel> self, QCoro::Task<> report) -> QCoro::Task<> {
            // self and report are parameters rather than captures: the coroutine frame keeps
            // parameters across this wait, while captures would die with the temporary lambda.
            co_await std::move(report);
            if (!self)
                co_return;
            // Cleared before finished(), so whoever handles that signal sees a model that is no
            // longer sending.
            self->setSending(false);
            emit self->finished();
        }(self, c->reportBlocked(kReasons[size_t(m_reason)].reason, m_note)),
        "report a blocked passage");
}

} // namespace qvn

#include "moc_blockedsheetmodel.cpp"
