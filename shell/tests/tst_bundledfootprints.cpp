// SPDX-License-Identifier: MIT
// The program bundles the campus's building outlines where the venue store looks for them by
// default: without them the map draws no building outline, and a building's name, with no
// outline to keep it inside, spills over its walls.
#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "venue/store/venuestore.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

class TestBundledFootprints : public QObject
{
    Q_OBJECT
private slots:
    void everyCampusBuildingHasItsOutline()
    {
        QTemporaryDir dir;
        APIClient api { AppConfig {} };
        AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
        VenueStore store(api, settings);
        waitForTask(store.loadFootprints());
        for (const char *code : { "FO", "HG", "NW" }) {
            const QString key = QString::fromLatin1(code);
            QVERIFY2(!store.footprints().value(key).isEmpty(), code);
            QVERIFY2(!store.footprintNames().value(key).isEmpty(), code);
        }
    }
};

QTEST_GUILESS_MAIN(TestBundledFootprints)
#include "tst_bundledfootprints.moc"
