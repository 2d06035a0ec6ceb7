// SPDX-License-Identifier: MIT
// The sharing choices: what the server's answer makes of them, and whose they are across
// sign-out and sign-in.
#include "sharing/service/choices/sharingchoices.h"

#include <QtTest>

using namespace qvn;

namespace {

/// "u:<id>", "g:<id>", "ug:<user>/<group>" (both ids) or "-" (neither) as targets.
std::optional<QList<SharingTarget>> targetsOf(const QString &text)
{
    // Kept apart from the empty text, which falls through to an empty list: an answer without the
    // field and one with an empty field are separate inputs.
    if (text == u"<absent>")
        return std::nullopt;
    QList<SharingTarget> targets;
    for (const QString &entry : text.split(u' ', Qt::SkipEmptyParts)) {
        SharingTarget target;
        if (entry.startsWith(u"ug:")) {
            // For "ug:a/x" the part after the prefix is "a/x", giving user "a" and group "x".
            target.userId = entry.mid(3).section(u'/', 0, 0);
            target.groupId = entry.mid(3).section(u'/', 1, 1);
        } else if (entry.startsWith(u"u:")) {
            target.userId = entry.mid(2);
        } else if (entry.startsWith(u"g:")) {
            target.groupId = entry.mid(2);
        }
        // An entry with no known prefix, such as "-", is still added, as a target with neither id
        // set.
        targets.append(target);
    }
    return targets;
}

QString idsOf(const QSet<QString> &set)
{
    // A QSet has no fixed order, so the ids are sorted to give one text that the rows can state,
    // such as "a,b".
    QStringList ids = set.values();
    ids.sort();
    return ids.join(u',');
}

} // namespace

// Both tests are driven by tables of short texts, which the helpers above turn into targets and
// back. Each row starts from fresh choices, so no row depends on another.
class TestSharingChoices : public QObject
{
    Q_OBJECT
private slots:
    void applyServer_data()
    {
        // Held as text because the field has three states, and a bool column could not express an
        // absent one.
        QTest::addColumn<QString>("enabled"); // "true", "false", "<absent>"
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<QString>("pending"); // one unconfirmed change: "u:<id>", "g:<id>", "master"
        // From here on the columns are expected results, not input.
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("users");
        QTest::addColumn<QString>("groups");
        // The phone's choices before each answer: on, user "old", group "old".
        QTest::newRow("on: disabled targets ignored") << "true"
                                                      << "u:a g:x"
                                                      << "u:b"
                                                      << "" << true << "a"
                                                      << "x";
        // Off merges the two lists: "a" from the first, "b" and "y" from the disabled ones.
        QTest::newRow("off: both lists chosen") << "false"
                                                << "u:a"
                                                << "u:b g:y"
                                                << "" << false << "a,b"
                                                << "y";
        QTest::newRow("absent, targets listed: on") << "<absent>"
                                                    << "u:a"
                                                    << "u:b"
                                                    << "" << true << "a"
                                                    << "";
        // With nothing listed, the absent field reads as off. The disabled "b" still names a
        // target, so the answer counts for the switch and turns the phone's from on to off.
        QTest::newRow("absent, no targets: off") << "<absent>"
                                                 << ""
                                                 << "u:b"
                                                 << "" << false << "b"
                                                 << "";
        // The answer says off, yet the switch stays on because neither list names a target. The
        // sets are replaced all the same, so both "old" ids go.
        QTest::newRow("no target at all: the phone's switch stays") << "false"
                                                                    << "<absent>"
                                                                    << "<absent>"
                                                                    << "" << true << ""
                                                                    << "";
        QTest::newRow("both ids add to both sets") << "true"
                                                   << "ug:a/x"
                                                   << ""
                                                   << "" << true << "a"
                                                   << "x";
        // The list holds one target, so the answer does not count as naming none, although both
        // sets end up empty.
        QTest::newRow("neither id adds nothing") << "true"
                                                 << "-"
                                                 << ""
                                                 << "" << true << ""
                                                 << "";
        // The phone's set holds only "old", so its choice for the pending "a" is off and "a" is
        // taken out again. "b" is not pending and follows the server.
        QTest::newRow("a pending user switched off stays off") << "true"
                                                               << "u:a u:b"
                                                               << ""
                                                               << "u:a" << true << "b"
                                                               << "";
        // Only the group is pending. Group "old" is put back from the phone's set, while user
        // "old" is dropped because the answer does not list it.
        QTest::newRow("a pending group the phone chose stays") << "true"
                                                               << "u:a"
                                                               << ""
                                                               << "g:old" << true << "a"
                                                               << "old";
        // The switch would go off, since a disabled target is named, but the pending master change
        // holds it on. User "old" stays as well, being both in the answer and chosen on the phone.
        QTest::newRow("a pending master switch stands") << "false"
                                                        << ""
                                                        << "u:old"
                                                        << "master u:old" << true << "old"
                                                        << "";
    }
    void applyServer()
    {
        QFETCH(QString, enabled);
        QFETCH(QString, targets);
        QFETCH(QString, disabled);
        QFETCH(QString, pending);
        QFETCH(bool, on);
        QFETCH(QString, users);
        QFETCH(QString, groups);
        SharingJournal journal;
        if (!pending.isEmpty()) {
            // Its own on/off value stays at the default, because applyServer reads only the ids
            // and the master mark of a pending change.
            SharingPush change;
            // A row may join the mark and ids: "master u:old" gives one change with the mark set
            // and user "old" in it.
            for (const QString &token : pending.split(u' ')) {
                if (token == u"master")
                    change.master = true;
                else
                    (token.startsWith(u"u:") ? change.userIds : change.groupIds).append(token.mid(2));
            }
            journal.append(change);
        }
        // Starts switched on with one id in each set, so a switch that stayed and an id that was
        // dropped both show in the result.
        SharingChoices choices { true, { "old" }, { "old" }, std::nullopt };
        choices.applyServer({ enabled == u"<absent>" ? std::nullopt : std::optional(enabled == u"true"),
                                targetsOf(targets), targetsOf(disabled) },
            journal);
        QCOMPARE(choices.enabled, on);
        QCOMPARE(idsOf(choices.userIds), users);
        QCOMPARE(idsOf(choices.groupIds), groups);
    }

    void owner_data()
    {
        QTest::addColumn<QString>("leftBy"); // who signed out last ("" : nobody)
        QTest::addColumn<bool>("choseWhileSignedOut");
        QTest::addColumn<QString>("signsIn");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same user keeps them") << "u-a" << false << "u-a" << true;
        QTest::newRow("another user starts from off") << "u-a" << false << "u-b" << false;
        // The reset happens at the choice, before anyone signs in, and removes the owner record.
        // The later sign-in then finds nothing to reset.
        QTest::newRow("chosen while signed out: the last user's go at once")
            << "u-a" << true << "u-b" << false;
        QTest::newRow("nobody's yet (first sign-in)") << "" << false << "u-b" << true;
    }
    void owner()
    {
        QFETCH(QString, leftBy);
        QFETCH(bool, choseWhileSignedOut);
        QFETCH(QString, signsIn);
        QFETCH(bool, kept);
        SharingChoices choices { true, { "u-friend" }, { "g-1" }, std::nullopt };
        // Skipped for the first sign-in, so that this row runs with no owner recorded.
        if (!leftBy.isEmpty())
            choices.leave(leftBy);
        // The call reports a reset exactly when an owner was recorded.
        if (choseWhileSignedOut)
            QCOMPARE(choices.choseWhileSignedOut(), !leftBy.isEmpty());
        // A reset is reported once, by the call that made it. For "u-a" followed by "u-b" that is
        // adoptFor; with a choice made in between it was the call above, and adoptFor returns
        // false although the choices are gone.
        QCOMPARE(choices.adoptFor(signsIn), !kept && !choseWhileSignedOut);
        QCOMPARE(choices.enabled, kept);
        QCOMPARE(choices.userIds.isEmpty(), !kept);
        QCOMPARE(choices.groupIds.isEmpty(), !kept);
        // Holds for every row: after a sign-in the choices belong to the signed-in user and no
        // owner is kept.
        QCOMPARE(choices.owner, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSharingChoices)
#include "tst_sharingchoices.moc"
