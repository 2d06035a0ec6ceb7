// SPDX-License-Identifier: MIT
// The scripted picker answers its queue in order, then cancelled.
#include "platform/filepicker/scriptedfilepicker.h"

#include <QCoroTask>
#include <QtTest>

using namespace qvn;

// Checks that queued answers come back in the order they were put in, one per pick, and that a
// pick after the last of them is cancelled. It also checks the picker's record of the kinds asked
// for.
class TestScriptedFilePicker : public QObject
{
    Q_OBJECT

private slots:
    void answersInOrder()
    {
        ScriptedFilePicker picker;
        picker.enqueue(FilePick::picked(QStringLiteral("/tmp/a.ics")));
        picker.enqueue(FilePick::failed(QStringLiteral("No chooser.")));
        QList<FilePick> answers;
        // Three picks meet two queued answers, so the third finds the queue empty.
        for (FileKind kind : { FileKind::calendar, FileKind::image, FileKind::image }) {
            // waitFor runs an event loop until the task ends, which the picker's zero timer needs
            // to fire. The closure lives until then too, so its captures stay valid.
            QCoro::waitFor([&]() -> QCoro::Task<> { answers.append(co_await picker.pick(kind)); }());
        }
        const QList<FilePick> expected { FilePick::picked(QStringLiteral("/tmp/a.ics")),
            FilePick::failed(QStringLiteral("No chooser.")), FilePick::cancelled() };
        QCOMPARE(answers, expected);
        QCOMPARE(picker.asked(), (QList<FileKind> { FileKind::calendar, FileKind::image, FileKind::image }));
        QCOMPARE(picker.pending(), 0);
    }
};

QTEST_GUILESS_MAIN(TestScriptedFilePicker)
#include "tst_scriptedfilepicker.moc"
