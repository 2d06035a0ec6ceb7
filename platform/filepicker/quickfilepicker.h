// SPDX-License-Identifier: MIT
#pragma once

#include "platform/filepicker/filepicker.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <functional>

class QQuickWindow;

namespace qvn {

/// Qt Quick Dialogs' `FileDialog`, made on the window's engine for each pick: the desktop's own
/// chooser where Qt has a platform theme for it (the desktop portal, GTK), else Qt's own dialog
/// drawn inside the window. Needs the QML module QtQuick.Dialogs at run time; without it, or
/// without such a window, a pick answers failed with "Couldn't open the file chooser.".
///
/// `window` is asked at each pick (it may come later than the picker) and must be a QML object
/// (made by an engine); the dialog is made on `engine`, else on the window's engine.
/// Main thread only. The dialog is deleted when its pick ends.
class QuickFilePicker final : public FilePicker
{
public:
    explicit QuickFilePicker(std::function<QQuickWindow *()> window, QQmlEngine *engine = nullptr);
    ~QuickFilePicker() override;

    /// The folder the chooser opens in; the user's pictures or home folder when unset.
    void setStartFolder(const QUrl &folder) { m_startFolder = folder; }
    /// The dialog of the pick in progress (for tests); null between picks.
    [[nodiscard]] QObject *dialog() const { return m_dialog; }

    [[nodiscard]] QCoro::Task<FilePick> pick(FileKind kind) override;

    static const QString kUnavailable; ///< "Couldn't open the file chooser."

private:
    std::function<QQuickWindow *()> m_window;
    QPointer<QQmlEngine> m_engine;
    QUrl m_startFolder;
    QPointer<QObject> m_dialog;
};

namespace detail {

/// Turns a dialog's `accepted` or `rejected` into one awaitable signal.
class DialogOutcome : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void accept() { emit finished(true); }
    void reject() { emit finished(false); }

signals:
    void finished(bool accepted);
};

} // namespace detail

} // namespace qvn
