// SPDX-License-Identifier: MIT
#include "profile/avatareditorstate.h"

#include "core/apiclient.h"
#include "core/appservices.h"
#include "platform/filepicker/filepicker.h"
#include "profile/avatar/engine/avatarpalette.h"
#include "profile/pickedphotoreader.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace qvn {

namespace {

// Keeps what an avatar editor is working on and turns it into a record on commit. Changes pass
// through setters that compare first and signal afterwards, so a reset by init and results of
// background work reach the screen the same way as user edits. A new photo source starts a read
// off the main thread, and readPhoto stores the decoded image. commit crops and uploads that
// image, or deletes the server's photo, and only then reads mode, figure and preset. Coroutines
// hold a QPointer because the state may be gone when they resume.
const QString kBuilder = QStringLiteral("builder");
const QString kPreset = QStringLiteral("preset");
const QString kPhoto = QStringLiteral("photo");
const QString kFirstPreset = QStringLiteral("polly");

} // namespace

// Members are initialised in declaration order, and m_random stands before m_spec in the header.
// The first figure is drawn from it, so swapping the two would read an unset pointer.
AvatarEditorState::AvatarEditorState(QObject *parent, QRandomGenerator *random)
    : QObject(parent)
    , m_random(random ? random : QRandomGenerator::global())
    , m_mode(kBuilder)
    , m_spec(AvatarSpec::random(*m_random))
    , m_presetId(kFirstPreset)
{
}

AvatarEditorState::~AvatarEditorState() = default;

// A record's kind decides the mode; a photo address alone opens the photo. A profile with both
// a photo address and a drawn or preset record opens in that record's mode with the address
// still kept, so switching to "Photo" shows it.
void AvatarEditorState::init(const std::optional<AvatarDTO> &avatar, const std::optional<QString> &photoUrl)
{
    setMode(kBuilder);
    setSpec(AvatarSpec::random(*m_random));
    setPresetId(kFirstPreset);
    // Emptying a set source takes a new ticket, so a read still running from before the reset is
    // dropped instead of refilling the image cleared on the next line.
    setPhotoSource({});
    setPhotoImage({});
    setPhotoZoom(1.0);
    setExistingPhotoUrl({});
    setRemovePhoto(false);
    setLoadingPhoto(false);
    if (photoUrl) {
        setExistingPhotoUrl(*photoUrl);
        setMode(kPhoto);
    }
    if (!avatar)
        return;
    if (avatar->kind == kBuilder) {
        setMode(kBuilder);
        if (const auto spec = avatar->spec ? AvatarSpec::fromJson(*avatar->spec) : std::nullopt)
            setSpec(*spec);
    } else if (avatar->kind == kPreset) {
        setMode(kPreset);
        if (avatar->presetId)
            setPresetId(*avatar->presetId);
    } else if (avatar->kind == kPhoto) {
        setMode(kPhoto);
        if (!photoUrl)
            setExistingPhotoUrl(avatar->photoUrl.value_or(QString()));
    }
}

void AvatarEditorState::setMode(const QString &mode)
{
    if (mode == m_mode || (mode != kBuilder && mode != kPreset && mode != kPhoto))
        return;
    m_mode = mode;
    emit modeChanged();
}

void AvatarEditorState::setSpec(const AvatarSpec &spec)
{
    if (spec == m_spec)
        return;
    m_spec = spec;
    emit specChanged();
}

void AvatarEditorState::setField(qint64 AvatarSpec::*field, qint64 value)
{
    AvatarSpec spec = m_spec;
    spec.*field = value;
    setSpec(spec);
}

QVariantMap AvatarEditorState::builderRecord() const
{
    return { { QStringLiteral("kind"), kBuilder },
        { QStringLiteral("spec"), m_spec.toWireJson().toVariantMap() } };
}

void AvatarEditorState::setPresetId(const QString &id)
{
    if (id == m_presetId)
        return;
    m_presetId = id;
    emit presetIdChanged();
}

void AvatarEditorState::setPhotoSource(const QString &source)
{
    if (source == m_photoSource)
        return;
    m_photoSource = source;
    emit photoSourceChanged();
    loadPickedPhoto();
}

void AvatarEditorState::setPhotoZoom(double zoom)
{
    // NaN passes through std::clamp unchanged and equals nothing, so it would be stored and
    // notified on each call. Non-finite input becomes 1 instead, infinity too, while a finite 5
    // becomes 3.
    const double clamped = std::isfinite(zoom) ? std::clamp(zoom, kMinZoom, kMaxZoom) : kMinZoom;
    if (clamped == m_photoZoom)
        return;
    m_photoZoom = clamped;
    emit photoZoomChanged();
}

bool AvatarEditorState::hasPhoto() const
{
    return !m_photoImage.isNull() || (!m_existingPhotoUrl.isEmpty() && !m_removePhoto);
}

// Compares hasPhoto before and after, because one of its inputs can change without flipping it:
// with a picked image held, marking the server's photo for removal leaves it true. hasPhotoChanged
// goes out before the setter's own signal, with the new value already in place.
template <typename F> void AvatarEditorState::keepingHasPhoto(F change)
{
    const bool before = hasPhoto();
    change();
    if (hasPhoto() != before)
        emit hasPhotoChanged();
}

void AvatarEditorState::setPhotoImage(const QImage &image)
{
    // Images compare as objects: a new decode of the same file is a new image.
    if (image.isNull() && m_photoImage.isNull())
        return;
    if (!image.isNull() && image.cacheKey() == m_photoImage.cacheKey())
        return;
    keepingHasPhoto([&] { m_photoImage = image; });
    emit photoImageChanged();
}

void AvatarEditorState::setExistingPhotoUrl(const QString &url)
{
    if (url == m_existingPhotoUrl)
        return;
    keepingHasPhoto([&] { m_existingPhotoUrl = url; });
    emit existingPhotoUrlChanged();
}

void AvatarEditorState::setRemovePhoto(bool on)
{
    if (on == m_removePhoto)
        return;
    keepingHasPhoto([&] { m_removePhoto = on; });
    emit removePhotoChanged();
}

void AvatarEditorState::setLoadingPhoto(bool on)
{
    if (on == m_isLoadingPhoto)
        return;
    m_isLoadingPhoto = on;
    emit isLoadingPhotoChanged();
}

void AvatarEditorState::randomize()
{
    setSpec(AvatarSpec::random(*m_random));
}

void AvatarEditorState::remove()
{
    // The source is emptied along with the image. This also lets the same file be picked again,
    // since setPhotoSource ignores an unchanged path.
    if (!m_photoImage.isNull()) {
        setPhotoImage({});
        setPhotoSource({});
    } else {
        setRemovePhoto(true);
    }
}

void AvatarEditorState::loadPickedPhoto()
{
    // Every read takes a ticket: a slow read of a photo the user moved away from must not
    // land over the one picked after it.
    const LatestOnly::Ticket ticket = m_reads.take();
    // The ticket is already taken here, so emptying the source also retires a running read. That
    // read then returns without touching the loading flag, which is why it is lowered here.
    if (m_photoSource.isEmpty()) {
        setLoadingPhoto(false);
        return;
    }
    setLoadingPhoto(true);
    detach(readPhoto(m_photoSource, ticket), "picked photo read");
}

QCoro::Task<void> AvatarEditorState::readPhoto(QString source, LatestOnly::Ticket ticket)
{
    QPointer<AvatarEditorState> self(this);
    // Decoding a camera photo takes far longer than a frame: off the main thread. The future
    // is a named value: GCC 12 frees temporaries of a co_await expression early.
    QFuture<QImage> reading = m_reader
        ? m_reader(source)
        : QtConcurrent::run([source] { return PickedPhotoReader::read(source); });
    const QImage image = co_await reading;
    // self is tested first, as m_reads belongs to the state. An overtaken read leaves the loading
    // flag alone: the newer read or the emptied source has already set it.
    if (!self || !m_reads.isLatest(ticket))
        co_return;
    // A null image means the read failed, and picture, zoom and removal mark stay. A good one
    // starts at zoom 1 and cancels a removal, since the new photo is to replace the server's.
    if (!image.isNull()) {
        setPhotoImage(image);
        setPhotoZoom(1.0);
        setRemovePhoto(false);
    }
    setLoadingPhoto(false);
}

void AvatarEditorState::pickPhoto()
{
    if (m_picker)
        detach(choosePhoto(), "photo choice");
}

QCoro::Task<void> AvatarEditorState::choosePhoto()
{
    QPointer<AvatarEditorState> self(this);
    const FilePick pick = co_await m_picker->pick(FileKind::image);
    if (self && pick.outcome == FilePick::Outcome::picked)
        setPhotoSource(pick.path);
}

QStringList AvatarEditorState::swatchColors(const QString &field)
{
    const auto list = field == QLatin1String("skin") ? AvatarPalette::List::skin
        : field == QLatin1String("hairColor")        ? AvatarPalette::List::hair
                                                     : AvatarPalette::List::outfit;
    QStringList colors;
    for (quint32 rgb : AvatarPalette::colors(list))
        colors.append(QColor::fromRgb(rgb).name());
    return colors;
}

QVariantList AvatarEditorState::presetList()
{
    QVariantList list;
    for (const AvatarPreset &preset : AvatarSpec::presets())
        list.append(
            QVariantMap { { QStringLiteral("id"), preset.id }, { QStringLiteral("name"), preset.name } });
    return list;
}

QCoro::Task<std::optional<AvatarDTO>> AvatarEditorState::commit(APIClient &api, PhotoStoreControl *photos)
{
    QPointer<AvatarEditorState> self(this);
    bool uploaded = false;
    if (!m_photoImage.isNull()) {
        const QImage picked = m_photoImage;
        QFuture<std::optional<QByteArray>> cropping
            = QtConcurrent::run(&AvatarEditorState::croppedJPEG, picked, m_photoZoom, kUploadSide);
        const std::optional<QByteArray> jpeg = co_await cropping;
        if (!self)
            co_return std::nullopt;
        if (jpeg) {
            const QString address = co_await api.uploadProfilePhoto(*jpeg);
            if (!self)
                co_return std::nullopt;
            // The address is set before the image is dropped, so with a non-empty address and no
            // removal marked hasPhoto stays true across the swap.
            setExistingPhotoUrl(address);
            // A photo picked while the upload ran is the user's next choice: it stays.
            if (m_photoImage.cacheKey() == picked.cacheKey())
                setPhotoImage({});
            if (photos)
                photos->reset();
            uploaded = true;
        }
    }
    // Skipped after an upload, as the address now belongs to the new photo. A crop that yields no
    // JPEG leaves uploaded false, so a marked removal is still carried out.
    if (!uploaded && m_removePhoto && !m_existingPhotoUrl.isEmpty()) {
        co_await api.deleteProfilePhoto();
        if (!self)
            co_return std::nullopt;
        // Address first, mark second: clearing the mark while the address was still set would flip
        // hasPhoto to true and back. Both wait for the delete to finish, so an error leaves them
        // in place for another try.
        setExistingPhotoUrl({});
        setRemovePhoto(false);
        if (photos)
            photos->reset();
    }
    // Read after the network step: a change made meanwhile is what goes out.
    if (m_mode == kBuilder)
        co_return AvatarDTO { kBuilder, m_spec.toWireJson(), std::nullopt, std::nullopt };
    if (m_mode == kPreset && !m_presetId.isEmpty())
        co_return AvatarDTO { kPreset, std::nullopt, m_presetId, std::nullopt };
    co_return std::nullopt;
}

std::optional<QByteArray> AvatarEditorState::croppedJPEG(const QImage &image, double zoom, int maxSide)
{
    // A 4000×3000 image at zoom 2 gives side 1500, capped to 1024 pixels, and a factor of about
    // 0.683. The whole image is then drawn at about 2731×2048 from (−853, −512), and the canvas
    // edges cut out the centre square.
    double side = qMin(image.width(), image.height());
    if (zoom >= 1.0)
        side /= zoom;
    if (!(side > 0) || maxSide <= 0)
        return std::nullopt;
    const int pixels = qMin(int(std::lround(side)), maxSide);
    // A side under half a pixel rounds to 0: one pixel at zoom 3 gives 0.33.
    if (pixels <= 0)
        return std::nullopt;
    const double factor = pixels / side;
    // A fresh canvas carries none of the source's text keys or colour notes; the JPEG writer
    // adds nothing but the pixels and its own JFIF header, so no location leaves the device.
    QImage canvas(pixels, pixels, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF scaled(image.width() * factor, image.height() * factor);
        painter.drawImage(
            QRectF(QPointF((pixels - scaled.width()) / 2, (pixels - scaled.height()) / 2), scaled), image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(88);
    if (!writer.write(canvas))
        return std::nullopt;
    return bytes;
}

} // namespace qvn

#include "moc_avatareditorstate.cpp"
