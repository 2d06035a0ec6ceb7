// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "hunt/beaconhuntcontroller.h"
#include "hunt/beaconhuntscreen.h"
#include "hunt/beaconplacemodel.h"
#include "hunt/engine/beaconplacement.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class ArSession;
class BeaconKnownPointModel;

/// The camera placement screen's controller: pins the hunted beacon by aiming the camera at
/// it. Made in QML over the hunt screen (`hunt`), it takes the hunt's controller, its selected
/// beacon (fixed when the screen first shows) and the camera services the hunt screen holds;
/// it makes its own camera session and the model on it when it first shows.
/// While `showing`, it clears the controller's placement peaks, hands it the tracker's pose,
/// gives the model the controller's position and runs the model; when it stops showing it
/// takes the pose source back and stops the model.
///
/// Published as plain values: `top` (title, signalText, trackingText, heat, lost), `card`
/// (floorNotice, chips [{filled, label}], extraAnchors, badge, tint ("white", "success",
/// "warning"), instruction, note, canPlace), `review` (title, rows [{label, value}]) and
/// `verdict` (empty without an answer; title, symbol, valid, message, awards); the sheet is up
/// while `sheetOpen`. `picture` is the camera's latest image and `marker` where the placed
/// marker shows in it (shown; x, y and radius in image pixels, as the sensor lies: turn the
/// picture a quarter clockwise to see it upright). Server texts are plain strings.
///
/// Drawing or decoding a captured image is costly, so a new frame only marks the picture as
/// changed: the image is made when `picture()` is first read after it, once per frame however
/// often it is read, and never for frames nobody looked at.
///
/// A swipe that closes the review (`dismissSheet`, ignored while sending) clears the shown
/// answer with the draft and hides the marker, as "Retake" and "Try again" do: the next "Place
/// here" always opens on a review.
///
/// Main thread; time from the hunt's clock. The hunt screen and its controller are not owned
/// and outlive the screen; a submission's answer after the screen went touches nothing.
class BeaconPlaceScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("hunt/beaconknownpointmodel.h")
    Q_PROPERTY(qvn::BeaconHuntScreen *hunt READ hunt WRITE setHunt NOTIFY huntChanged)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(qvn::BeaconPlaceModel *model READ model NOTIFY modelChanged)
    Q_PROPERTY(QVariantMap top READ top NOTIFY topChanged)
    Q_PROPERTY(QVariantMap card READ card NOTIFY cardChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QVariantMap review READ review NOTIFY sheetChanged)
    Q_PROPERTY(QVariantMap verdict READ verdict NOTIFY sheetChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool showDoors READ showDoors WRITE setShowDoors NOTIFY showDoorsChanged)
    Q_PROPERTY(QImage picture READ picture NOTIFY pictureChanged)
    Q_PROPERTY(QVariantMap marker READ marker NOTIFY pictureChanged)

public:
    /// How often the camera picture is taken from the session, seconds of the clock.
    static constexpr double kPictureInterval = 0.1;
    /// The placed marker's radius in the world, metres.
    static constexpr double kMarkerRadiusM = 0.04;

    explicit BeaconPlaceScreen(QObject *parent = nullptr);
    ~BeaconPlaceScreen() override;

    [[nodiscard]] BeaconHuntScreen *hunt() const { return m_hunt; }
    void setHunt(BeaconHuntScreen *hunt);
    [[nodiscard]] bool showing() const { return m_showing; }
    void setShowing(bool showing);
    [[nodiscard]] BeaconPlaceModel *model() const { return m_model.get(); }
    /// The camera session; null before the screen first showed.
    [[nodiscard]] ArSession *session() const { return m_session.get(); }
    [[nodiscard]] QVariantMap top() const { return m_top; }
    [[nodiscard]] QVariantMap card() const { return m_card; }
    [[nodiscard]] bool sheetOpen() const { return m_draft.has_value(); }
    [[nodiscard]] QVariantMap review() const;
    [[nodiscard]] QVariantMap verdict() const;
    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] bool showDoors() const { return m_showDoors; }
    void setShowDoors(bool show);
    /// The latest frame's image, made on first reading (the last one made while a frame has none).
    [[nodiscard]] QImage picture() const;
    [[nodiscard]] QVariantMap marker() const { return m_marker; }

    [[nodiscard]] const std::optional<BeaconPlacement> &draft() const { return m_draft; }
    [[nodiscard]] const std::optional<BeaconHuntController::PlacementResult> &result() const
    {
        return m_result;
    }

    /// "Place here": the model's placement becomes the draft (the review opens); nothing when
    /// it gives none.
    Q_INVOKABLE void placeHere();
    /// "Retake": ignored while sending; hides the marker and drops the draft.
    Q_INVOKABLE void retake();
    /// Submit: ignored while sending or without a draft.
    Q_INVOKABLE void submit();
    /// The same, for callers that wait for the answer.
    QCoro::Task<> send();
    /// "Try again" after an answer: drops the answer and the draft, hides the marker.
    Q_INVOKABLE void tryAgain();
    /// "Done": drops the answer and the draft, then asks to close.
    Q_INVOKABLE void done();
    /// The review swiped away: ignored while sending; else as "Try again".
    Q_INVOKABLE void dismissSheet();
    /// "Close camera".
    Q_INVOKABLE void closeCamera() { emit closeRequested(); }
    /// The known-door sheet's model for one showing, owned by `owner`; null without a model.
    Q_INVOKABLE qvn::BeaconKnownPointModel *makeDoorSheet(QObject *owner);
    /// Takes the camera's latest image and the marker's spot in it (the clock does it every
    /// `kPictureInterval` while showing).
    void refreshPicture();

signals:
    void huntChanged();
    void showingChanged();
    void modelChanged();
    void topChanged();
    void cardChanged();
    void sheetChanged();
    void sendingChanged();
    void showDoorsChanged();
    void pictureChanged();
    /// The screen asks its presenter to close it.
    void closeRequested();

private:
    void ensureModel();
    void show();
    void leave();
    void updateTop();
    void updateCard();
    void schedulePicture();
    void clearPlacement();
    void setSending(bool sending);

    QPointer<BeaconHuntScreen> m_hunt;
    QPointer<BeaconHuntController> m_controller;
    Clock *m_clock = nullptr;
    Feedback *m_feedback = nullptr;
    std::unique_ptr<ArSession> m_session;
    std::unique_ptr<BeaconPlaceModel> m_model; ///< after the session: goes first
    std::optional<BeaconHuntItemDTO> m_item;
    bool m_showing = false;
    bool m_active = false; ///< the showing steps ran and the leaving ones not yet

    std::optional<BeaconPlacement> m_draft;
    std::optional<BeaconHuntController::PlacementResult> m_result;
    bool m_sending = false;
    bool m_showDoors = false;

    QVariantMap m_top;
    QVariantMap m_card;
    mutable QImage m_picture;
    mutable std::function<QImage()> m_pendingPicture; ///< the newest frame's image maker, not yet run
    double m_pictureTime = -1; ///< the timestamp of the frame whose image is shown
    QVariantMap m_marker;
    quint64 m_pictureTimer = 0;
};

} // namespace qvn
