// SPDX-License-Identifier: MIT
// The local system search index: domains, replacement by identifier, persistence, bad files.
#include "platform/systemsearch/localsystemsearchindex.h"
#include "platform/systemsearch/memorysystemsearchindex.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

namespace {

// Checks both indexes through their public calls: the file-backed one for replacement, removal by
// domain, exact round trips and damaged files, the in-memory one for its scripted failure. Each
// test makes its own index, and the file tests use a fresh temporary folder, so no state passes
// between them. Results are checked straight after each call, which works because both indexes
// finish, completion included, before they return.
SystemSearchItem makeItem(const QString &id, const QString &domain, const QString &title)
{
    SystemSearchItem item;
    item.uniqueIdentifier = id;
    item.domainIdentifier = domain;
    item.title = title;
    item.keywords = { title, QStringLiteral("QHV") };
    return item;
}

QStringList ids(const QList<SystemSearchItem> &items)
{
    QStringList out;
    for (const auto &item : items)
        out.append(item.uniqueIdentifier);
    return out;
}

} // namespace

class TestSystemSearch : public QObject
{
    Q_OBJECT

private slots:
    void localIndexKeepsDomainsApartAndPersists()
    {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet, so the first write has to create it.
        const QString file = dir.filePath(QStringLiteral("sub/systemsearch.json"));
        {
            LocalSystemSearchIndex index(file);
            SystemSearchItem located
                = makeItem(QStringLiteral("a"), QStringLiteral("app.venue"), QStringLiteral("A"));
            located.latitude = 46.9;
            located.longitude = 7.4;
            located.supportsNavigation = true;
            // Preset to a text so that an empty result proves the completion ran and reported
            // success; starting empty, the check would pass without any call.
            std::optional<QString> result = QStringLiteral("not called");
            index.indexItems(
                { located, makeItem(QStringLiteral("b"), QStringLiteral("other"), QStringLiteral("B")) },
                [&result](std::optional<QString> error) { result = error; });
            QCOMPARE(result, std::optional<QString> {});
            // Same identifier replaces the entry.
            index.indexItems(
                { makeItem(QStringLiteral("a"), QStringLiteral("app.venue"), QStringLiteral("A2")) }, {});
        }
        // A second index on the same path, made after the first is destroyed, so its entries can
        // only come from the file.
        LocalSystemSearchIndex reopened(file);
        // "a" comes last because a replacement removes the old entry and appends the new one.
        QCOMPARE(ids(reopened.items()), (QStringList { QStringLiteral("b"), QStringLiteral("a") }));
        QCOMPARE(reopened.items().last().title, QStringLiteral("A2"));
        reopened.deleteDomain(QStringLiteral("app.venue"), {});
        QCOMPARE(ids(reopened.items()), QStringList { QStringLiteral("b") });
    }

    void coordinatesSurviveTheFile()
    {
        QTemporaryDir dir;
        LocalSystemSearchIndex index(dir.filePath(QStringLiteral("s.json")));
        SystemSearchItem item = makeItem(QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("A"));
        item.latitude = 46.9512345;
        item.longitude = 7.4412345;
        item.supportsNavigation = true;
        item.contentDescription = QStringLiteral("Lecture hall \u00B7 HG");
        index.indexItems({ item }, {});
        // Compares whole entries with the defaulted operator==, so the doubles must come back
        // exactly, not nearly, and the non-ASCII dot must survive the encoding.
        QCOMPARE(index.items(), QList<SystemSearchItem> { item });
    }

    void unreadableFileCountsAsEmpty()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("s.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("{\"items\": [ garbage");
        out.close();
        LocalSystemSearchIndex index(file);
        QVERIFY(index.items().isEmpty());
        // A damaged file must not block later changes: this one starts from an empty list and
        // replaces the contents.
        index.indexItems({ makeItem(QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("A")) }, {});
        QCOMPARE(ids(index.items()), QStringList { QStringLiteral("a") });
    }

    void memoryIndexReportsFailures()
    {
        MemorySystemSearchIndex index;
        index.setIndexError(QStringLiteral("quota"));
        std::optional<QString> error;
        index.indexItems({ makeItem(QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("A")) },
            [&error](std::optional<QString> e) { error = e; });
        QCOMPARE(error, std::optional<QString>(QStringLiteral("quota")));
        QVERIFY(index.items().isEmpty());
        // A failed call still counts.
        QCOMPARE(index.indexCalls(), 1);
    }
};

// No application object is needed, as nothing here waits for an event loop.
QTEST_APPLESS_MAIN(TestSystemSearch)
#include "tst_systemsearch.moc"
