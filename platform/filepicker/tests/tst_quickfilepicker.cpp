// SPDX-License-Identifier: MIT
// Qt's own file dialog, drawn inside an offscreen window: it answers the file chosen in it,
// cancelled when closed, and filters calendar files by their ending.
#include "platform/filepicker/quickfilepicker.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace qvn;

class TestQuickFilePicker : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    QQuickWindow *m_window = nullptr;
    QTemporaryDir m_dir;

    /// Starts a pick, lets `act` work the open dialog, and keeps the answer in `answer`.
    void pickWith(FileKind kind, const std::function<void(QObject &)> &act, std::optional<FilePick> &answer)
    {
        QuickFilePicker picker([this] { return m_window; }, &m_engine);
        picker.setStartFolder(QUrl::fromLocalFile(m_dir.path()));
        // The closure outlives its coroutine: its captures are read after the first suspension.
        auto run = [&]() -> QCoro::Task<> { answer = co_await picker.pick(kind); };
        auto task = run();
        QObject *dialog = picker.dialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        act(*dialog);
        QTRY_VERIFY(answer.has_value());
        QVERIFY2(!picker.dialog(), "the dialog ends with its pick");
    }

    /// Qt's own dialog drawn inside the window, found under the dialog or the window.
    static QObject *ownDialog(QObject &root)
    {
        for (QObject *object : root.findChildren<QObject *>())
            if (object->inherits("QQuickFileDialogImpl"))
                return object;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Qt's dialog is drawn inside a window its engine made.
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nWindow { width: 390; height: 844; visible: true }\n", QUrl());
        m_window = qobject_cast<QQuickWindow *>(component.create());
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase() { delete m_window; }

    void picksAFileInTheFolder()
    {
        const QString path = m_dir.filePath(QStringLiteral("week.ics"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
        file.close();
        QStringList filters;
        std::optional<FilePick> answer;
        pickWith(
            FileKind::calendar,
            [&](QObject &dialog) {
                filters = dialog.property("nameFilters").toStringList();
                // The file chosen in Qt's own dialog, drawn in the window, then its "Open".
                QObject *drawn = ownDialog(dialog) ? ownDialog(dialog) : ownDialog(*m_window);
                QVERIFY(drawn);
                drawn->setProperty("selectedFile", QUrl::fromLocalFile(path));
                QMetaObject::invokeMethod(drawn, "accept");
            },
            answer);
        QCOMPARE(answer.value_or(FilePick::failed({})), FilePick::picked(path));
        QCOMPARE(filters, QStringList { QStringLiteral("Calendar files (*.ics)") });
    }

    void closingCancels()
    {
        std::optional<FilePick> answer;
        pickWith(
            FileKind::image, [](QObject &dialog) { QMetaObject::invokeMethod(&dialog, "close"); }, answer);
        QCOMPARE(answer.value_or(FilePick::failed({})), FilePick::cancelled());
    }

    void imageFiltersListReadableFormats()
    {
        const QString filter = fileFilters(FileKind::image).value(0);
        QVERIFY2(filter.contains(QLatin1String("*.png")) && filter.contains(QLatin1String("*.jpg")),
            qPrintable(filter));
    }

    void withoutAQmlWindowItFails_data()
    {
        QTest::addColumn<bool>("plainWindow");
        QTest::newRow("no window") << false;
        QTest::newRow("a window no engine made") << true;
    }
    void withoutAQmlWindowItFails()
    {
        QFETCH(bool, plainWindow);
        QQuickWindow plain;
        QuickFilePicker picker([&] { return plainWindow ? &plain : nullptr; }, &m_engine);
        std::optional<FilePick> answer;
        auto run = [&]() -> QCoro::Task<> { answer = co_await picker.pick(FileKind::calendar); };
        auto task = run();
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, FilePick::failed(QuickFilePicker::kUnavailable));
    }
};

QTEST_MAIN(TestQuickFilePicker)
#include "tst_quickfilepicker.moc"
