// SPDX-License-Identifier: MIT
#include "platform/filepicker/quickfilepicker.h"

#include <QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <memory>

namespace qvn {

const QString QuickFilePicker::kUnavailable = QStringLiteral("Couldn't open the file chooser.");

namespace {

const char kDialogSource[] = "import QtQuick\nimport QtQuick.Dialogs\n"
                             "FileDialog { fileMode: FileDialog.OpenFile }\n";

// What Qt's own dialog loads when the desktop offers none. Qt 6.4 crashes on a dialog whose
// view failed to load, so a missing module is found first and the pick fails instead.
const char kOwnDialogImports[] = "import QtQuick.Dialogs.quickimpl\nimport QtQuick.Layouts\n"
                                 "import Qt.labs.folderlistmodel\nimport QtQml\nQtObject {}\n";

bool canLoad(QQmlEngine &engine, const char *source)
{
    QQmlComponent component(&engine);
    component.setData(source, QUrl(QStringLiteral("qrc:/qvn/filepicker/Check.qml")));
    std::unique_ptr<QObject> made(component.create());
    if (!made)
        qWarning("file chooser: %s", qPrintable(component.errorString()));
    return made != nullptr;
}

QUrl defaultFolder(FileKind kind)
{
    const auto location
        = kind == FileKind::image ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation;
    QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return QUrl::fromLocalFile(folder);
}

} // namespace

QuickFilePicker::QuickFilePicker(std::function<QQuickWindow *()> window, QQmlEngine *engine)
    : m_window(std::move(window))
    , m_engine(engine)
{
}

QuickFilePicker::~QuickFilePicker()
{
    delete m_dialog;
}

QCoro::Task<FilePick> QuickFilePicker::pick(FileKind kind)
{
    QQuickWindow *window = m_window ? m_window() : nullptr;
    // Qt's own dialog builds its view on the window's engine: a window no engine made cannot
    // hold it (and Qt 6.4 would crash reading its answer).
    QQmlEngine *windowEngine = window ? qmlEngine(window) : nullptr;
    QQmlEngine *engine = m_engine ? m_engine.data() : windowEngine;
    if (m_dialog || !windowEngine || !engine)
        co_return FilePick::failed(kUnavailable);
    if (!canLoad(*engine, kOwnDialogImports))
        co_return FilePick::failed(kUnavailable);
    QQmlComponent component(engine);
    component.setData(kDialogSource, QUrl(QStringLiteral("qrc:/qvn/filepicker/FileDialog.qml")));
    QObject *dialog = component.create();
    if (!dialog) {
        qWarning("file chooser: %s", qPrintable(component.errorString()));
        co_return FilePick::failed(kUnavailable);
    }
    m_dialog = dialog;
    dialog->setProperty("parentWindow", QVariant::fromValue(window));
    dialog->setProperty("title",
        kind == FileKind::calendar ? QStringLiteral("Import calendar")
                                   : QStringLiteral("Choose a screenshot"));
    dialog->setProperty("nameFilters", fileFilters(kind));
    dialog->setProperty("currentFolder", m_startFolder.isEmpty() ? defaultFolder(kind) : m_startFolder);

    detail::DialogOutcome outcome;
    QObject::connect(dialog, SIGNAL(accepted()), &outcome, SLOT(accept()));
    QObject::connect(dialog, SIGNAL(rejected()), &outcome, SLOT(reject()));
    // A dialog deleted under the pick (the window closed) ends it as cancelled.
    QObject::connect(dialog, &QObject::destroyed, &outcome, &detail::DialogOutcome::reject);
    QMetaObject::invokeMethod(dialog, "open");
    const bool accepted = co_await qCoro(&outcome, &detail::DialogOutcome::finished);

    QPointer<QObject> alive(dialog);
    const QUrl chosen = alive ? alive->property("selectedFile").toUrl() : QUrl();
    if (alive)
        alive->deleteLater();
    m_dialog = nullptr;
    if (!accepted)
        co_return FilePick::cancelled();
    if (!chosen.isLocalFile())
        co_return FilePick::failed(QStringLiteral("Only files on this device can be opened."));
    co_return FilePick::picked(chosen.toLocalFile());
}

} // namespace qvn

#include "moc_quickfilepicker.cpp"
