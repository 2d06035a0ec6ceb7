// SPDX-License-Identifier: MIT
// Qt Quick tests of the "Improve accuracy" entry screen on a whole app against the in-process
// dev server, with the location side replayed. `contributeHarness.settingsOpened()` counts the
// requests for the system settings.
#include "contribute/screens/contributescreen.h"
#include "contribute/upload/chunkuploader.h"
#include "platform/ar/unsupportedarsession.h"
#include "platform/systemsettings/recordingsystemsettings.h"
#include "positioning/service/sensorrecorder.h"
#include "tools/devserver/devserverthread.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "ui/kitfeedback.h"
#include "venue/location/locationstack.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvane_ContributePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

namespace {

class ContributeHarness : public QObject
{
    Q_OBJECT
public:
    explicit ContributeHarness(qvn::testing::ScreenTestEnv &env, QObject *parent)
        : QObject(parent)
        , uploader(env.clock(), folder.path())
    {
        services.app = &env.app();
        services.settings = &env.settings();
        services.feedback = &env.feedback();
        services.clock = &env.clock();
        services.makeRecorder = [&env] {
            // A settable radio: the machine's Bluetooth stack is no part of these tests.
            return std::make_unique<qvn::SensorRecorder>(env.location().locationManagerFactory(),
                env.location().motionSensorsFactory(), std::make_shared<qvn::BluetoothPowerState>());
        };
        services.makeArSession = [] { return std::make_unique<qvn::UnsupportedArSession>(); };
        services.uploader = &uploader;
        services.systemSettings = &system;
        services.baseURL = env.server().baseURL();
        services.defaultBuilding = QStringLiteral("HG");
        services.campusBuildingCodes = { QStringLiteral("HG") };
        services.freeScanLevels = { QStringLiteral("QHV.HG.D"), QStringLiteral("QHV.HG.E") };
        services.defaultFreeLevel = QStringLiteral("QHV.HG.E");
        qvn::ContributeScreen::install(&services);
    }
    ~ContributeHarness() override { qvn::ContributeScreen::install(nullptr); }

    Q_INVOKABLE int settingsOpened() const { return system.opened(); }

private:
    QTemporaryDir folder;
    qvn::ChunkUploader uploader;
    qvn::RecordingSystemSettings system;
    qvn::ContributeScreen::Services services;
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "contribute_screen_quick", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            qvn::KitFeedback::install(&env.feedback());
            engine.rootContext()->setContextProperty(
                QStringLiteral("contributeHarness"), new ContributeHarness(env, &engine));
        });
}

#include "quickmain.moc"
