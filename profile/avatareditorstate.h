// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "core/types/profilerecords.h"
#include "profile/avatar/engine/avatarspec.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <functional>
#include <optional>

namespace qvn {

class APIClient;
class FilePicker;
class PhotoStoreControl;

/// What the avatar editor edits: which kind of avatar is chosen ("builder", "preset",
/// "photo"), the drawn figure, the chosen preset, a picked photo with its zoom, whether the
/// photo on the server is to go, and whether a picked file is being read.
///
/// The three kinds are independent: the mode only decides which record `commit` yields; a
/// picked photo is uploaded and a removal carried out whatever the mode, and switching the
/// mode touches nothing else. Every property notifies only on a real change.
///
/// A picked file (`photoSource`, a local path or file address) is read on the thread pool as
/// soon as it is set: capped (see `readPickedPhoto`), turned upright, and kept as the one
/// decoded `photoImage`. Only the read of the current source writes its result; a file that
/// cannot be read leaves the panel as it was, without a message.
///
/// Main thread only. `commit` may outlive the state: it checks the state after each await.
class AvatarEditorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that owns the editor")
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(qint64 skin READ skin WRITE setSkin NOTIFY specChanged)
    Q_PROPERTY(qint64 hair READ hair WRITE setHair NOTIFY specChanged)
    Q_PROPERTY(qint64 hairColor READ hairColor WRITE setHairColor NOTIFY specChanged)
    Q_PROPERTY(qint64 outfit READ outfit WRITE setOutfit NOTIFY specChanged)
    Q_PROPERTY(qint64 outfitColor READ outfitColor WRITE setOutfitColor NOTIFY specChanged)
    Q_PROPERTY(qint64 accessory READ accessory WRITE setAccessory NOTIFY specChanged)
    /// The drawn figure as a "builder" record for AvatarView.
    Q_PROPERTY(QVariantMap builderRecord READ builderRecord NOTIFY specChanged)
    /// Empty: no preset chosen.
    Q_PROPERTY(QString presetId READ presetId WRITE setPresetId NOTIFY presetIdChanged)
    /// The file picked last (a path or a file address); empty: none.
    Q_PROPERTY(QString photoSource READ photoSource WRITE setPhotoSource NOTIFY photoSourceChanged)
    Q_PROPERTY(bool hasPhotoImage READ hasPhotoImage NOTIFY photoImageChanged)
    /// 1 to 3; other values are clamped.
    Q_PROPERTY(double photoZoom READ photoZoom WRITE setPhotoZoom NOTIFY photoZoomChanged)
    /// The address of the photo on the server; empty: none.
    Q_PROPERTY(QString existingPhotoUrl READ existingPhotoUrl NOTIFY existingPhotoUrlChanged)
    Q_PROPERTY(bool removePhoto READ removePhoto NOTIFY removePhotoChanged)
    Q_PROPERTY(bool isLoadingPhoto READ isLoadingPhoto NOTIFY isLoadingPhotoChanged)
    /// A picked photo, or a photo on the server not marked for removal.
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY hasPhotoChanged)

public:
    /// The largest side of an uploaded photo, in pixels.
    static constexpr int kUploadSide = 1024;
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 3.0;

    /// Reads a picked file into an upright image, or a null image. Runs wherever it is told;
    /// the state awaits its future on the main thread.
    using PhotoReader = std::function<QFuture<QImage>(const QString &path)>;

    /// A state as `init()` leaves it. `random` (not owned, outlives the state) draws the
    /// figures; none: the system's generator.
    explicit AvatarEditorState(QObject *parent = nullptr, QRandomGenerator *random = nullptr);
    ~AvatarEditorState() override;

    /// Starts over from the profile's avatar record and photo address (see the .cpp).
    void init(const std::optional<AvatarDTO> &avatar, const std::optional<QString> &photoUrl);

    [[nodiscard]] QString mode() const { return m_mode; }
    /// One of the three modes; anything else is ignored.
    void setMode(const QString &mode);
    [[nodiscard]] const AvatarSpec &spec() const { return m_spec; }
    void setSpec(const AvatarSpec &spec);
    [[nodiscard]] qint64 skin() const { return m_spec.skin; }
    [[nodiscard]] qint64 hair() const { return m_spec.hair; }
    [[nodiscard]] qint64 hairColor() const { return m_spec.hairColor; }
    [[nodiscard]] qint64 outfit() const { return m_spec.outfit; }
    [[nodiscard]] qint64 outfitColor() const { return m_spec.outfitColor; }
    [[nodiscard]] qint64 accessory() const { return m_spec.accessory; }
    void setSkin(qint64 value) { setField(&AvatarSpec::skin, value); }
    void setHair(qint64 value) { setField(&AvatarSpec::hair, value); }
    void setHairColor(qint64 value) { setField(&AvatarSpec::hairColor, value); }
    void setOutfit(qint64 value) { setField(&AvatarSpec::outfit, value); }
    void setOutfitColor(qint64 value) { setField(&AvatarSpec::outfitColor, value); }
    void setAccessory(qint64 value) { setField(&AvatarSpec::accessory, value); }
    [[nodiscard]] QVariantMap builderRecord() const;
    [[nodiscard]] QString presetId() const { return m_presetId; }
    void setPresetId(const QString &id);
    [[nodiscard]] QString photoSource() const { return m_photoSource; }
    /// Starts reading the file (`loadPickedPhoto`) when the source changes.
    void setPhotoSource(const QString &source);
    [[nodiscard]] const QImage &photoImage() const { return m_photoImage; }
    [[nodiscard]] bool hasPhotoImage() const { return !m_photoImage.isNull(); }
    [[nodiscard]] double photoZoom() const { return m_photoZoom; }
    void setPhotoZoom(double zoom);
    [[nodiscard]] QString existingPhotoUrl() const { return m_existingPhotoUrl; }
    [[nodiscard]] bool removePhoto() const { return m_removePhoto; }
    [[nodiscard]] bool isLoadingPhoto() const { return m_isLoadingPhoto; }
    [[nodiscard]] bool hasPhoto() const;

    /// A new random figure, every field uniform over its option list.
    Q_INVOKABLE void randomize();
    /// The editor's "Remove": drops a picked photo (the server's shows again), else marks the
    /// server's photo for removal at the next commit.
    Q_INVOKABLE void remove();
    /// Reads `photoSource` into `photoImage` (see the class). Called on every source change.
    void loadPickedPhoto();
    /// "Add photo" / "Change photo": asks the file picker for an image and makes the chosen
    /// file the `photoSource`; a cancelled or failed choice changes nothing.
    Q_INVOKABLE void pickPhoto();
    /// The chooser `pickPhoto` uses (not owned; outlives the state); null: the button does nothing.
    void setFilePicker(FilePicker *picker) { m_picker = picker; }

    /// The swatch colours ("#rrggbb") of "skin", "hairColor" or "outfitColor", in palette order.
    Q_INVOKABLE static QStringList swatchColors(const QString &field);
    /// The presets in grid order, each { id, name }.
    Q_INVOKABLE static QVariantList presetList();

    /// Uploads the picked photo (cropped to at most 1024², no metadata) or deletes the server's
    /// photo when marked, resets `photos` (may be null) after either, and yields the record
    /// of the current mode: "builder" with the figure, "preset" with its id (none without
    /// one), none in "photo" mode. A client error ends the commit unchanged and is passed on.
    QCoro::Task<std::optional<AvatarDTO>> commit(APIClient &api, PhotoStoreControl *photos = nullptr);

    /// The centre square of `image` (its shorter side divided by `zoom` when at least 1), at
    /// most `maxSide` pixels across and never enlarged, as a JPEG of quality 88 without any
    /// metadata. None for an empty square or a failed encoding. Any thread.
    [[nodiscard]] static std::optional<QByteArray> croppedJPEG(const QImage &image, double zoom, int maxSide);

    /// For tests: reads picked files with `reader` instead of the thread pool's reader.
    void setPhotoReader(PhotoReader reader) { m_reader = std::move(reader); }

signals:
    void modeChanged();
    void specChanged();
    void presetIdChanged();
    void photoSourceChanged();
    void photoImageChanged();
    void photoZoomChanged();
    void existingPhotoUrlChanged();
    void removePhotoChanged();
    void isLoadingPhotoChanged();
    void hasPhotoChanged();

private:
    void setField(qint64 AvatarSpec::*field, qint64 value);
    void setPhotoImage(const QImage &image);
    void setExistingPhotoUrl(const QString &url);
    void setRemovePhoto(bool on);
    void setLoadingPhoto(bool on);
    /// Runs `change`, then notifies `hasPhoto` if it flipped.
    template <typename F> void keepingHasPhoto(F change);
    QCoro::Task<void> readPhoto(QString source, LatestOnly::Ticket ticket);
    QCoro::Task<void> choosePhoto();

    QRandomGenerator *m_random;
    QString m_mode;
    AvatarSpec m_spec;
    QString m_presetId;
    QString m_photoSource;
    QImage m_photoImage;
    double m_photoZoom = 1.0;
    QString m_existingPhotoUrl;
    bool m_removePhoto = false;
    bool m_isLoadingPhoto = false;
    LatestOnly m_reads;
    PhotoReader m_reader;
    FilePicker *m_picker = nullptr;
};

} // namespace qvn
