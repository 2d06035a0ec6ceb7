// SPDX-License-Identifier: MIT
#include "platform/ar/arframelog.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace qvn {

using nlohmann::json;

// Stores a session's deliveries as one JSON object per line and turns such lines back into
// entries. Reading runs from read to parse, which gives up without a valid header but judges the
// later lines one by one: helpers throw Refused, and parse catches it, notes one error and goes
// on. Writing needs a successful open first, because that sets the folder, the image name stem and
// the line count that the write overloads rely on. Key names, enum names and byte layouts are
// shared by both directions, so a change on one side needs its match on the other.
double timestampOf(const ArLogEntry &entry)
{
    return std::visit([](const auto &e) { return e.timestamp; }, entry);
}

namespace {

constexpr const char *kFormat = "qvn-ar-frames";

// Serves both directions, as trackingOf finds a state by comparing with these names. Changing a
// string makes frames in logs already recorded with it refused.
const char *trackingName(ArTrackingState state)
{
    switch (state) {
    case ArTrackingState::NotAvailable:
        return "notAvailable";
    case ArTrackingState::Limited:
        return "limited";
    case ArTrackingState::Normal:
        return "normal";
    }
    return "notAvailable";
}

// A new enumerator needs a case here and a place in the list in reasonOf. Without the case it is
// written as "none"; without the place its own name is refused on reading.
const char *reasonName(ArTrackingReason reason)
{
    switch (reason) {
    case ArTrackingReason::None:
        return "none";
    case ArTrackingReason::Initializing:
        return "initializing";
    case ArTrackingReason::ExcessiveMotion:
        return "excessiveMotion";
    case ArTrackingReason::InsufficientFeatures:
        return "insufficientFeatures";
    case ArTrackingReason::Relocalizing:
        return "relocalizing";
    case ArTrackingReason::Other:
        return "other";
    }
    return "none";
}

// A refusal of one line, with the reason.
struct Refused
{
    std::string why;
};

// A missing key and a value of another type are refused alike. The JSON library writes NaN and
// infinity as null, so a frame logged with such a timestamp is refused here when read back.
double finiteNumber(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        throw Refused { std::string("no number \"") + key + "\"" };
    const double value = it->get<double>();
    if (!std::isfinite(value))
        throw Refused { std::string("\"") + key + "\" is not finite" };
    return value;
}

// Exactly `count` elements or a refusal, so callers index the result without checking its length.
std::vector<double> finiteNumbers(const json &object, const char *key, size_t count)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() != count)
        throw Refused { std::string("\"") + key + "\" is not " + std::to_string(count) + " numbers" };
    std::vector<double> out;
    for (const json &v : *it) {
        // Held as floats: a value beyond their range would become infinite.
        if (!v.is_number() || !std::isfinite(float(v.get<double>())))
            throw Refused { std::string("\"") + key + "\" holds a value that is not a finite number" };
        out.push_back(v.get<double>());
    }
    return out;
}

QByteArray base64(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw Refused { std::string("no Base64 \"") + key + "\"" };
    // Without the abort option Qt skips characters outside the alphabet, and damaged text would
    // decode to other bytes without any error.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(it->get<std::string>()), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw Refused { std::string("\"") + key + "\" is not Base64" };
    return *decoded;
}

ArSceneDepth readDepth(const json &d)
{
    if (!d.is_object())
        throw Refused { "\"depth\" is not an object" };
    const std::vector<double> size = finiteNumbers(d, "size", 2);
    // The range is tested before the casts because converting a double that does not fit an int is
    // undefined. It also bounds the allocation below to 4096 × 4096 = 16,777,216 pixels. A
    // fraction is cut off: 2.9 becomes 2.
    if (size[0] < 1 || size[1] < 1 || size[0] > 4096 || size[1] > 4096)
        throw Refused { "the depth map's size is out of range" };
    ArSceneDepth depth;
    depth.size = QSize(int(size[0]), int(size[1]));
    const size_t pixels = size_t(depth.size.width()) * size_t(depth.size.height());
    const QByteArray bytes = base64(d, "depth");
    // Four bytes per float: a 256 × 192 map has 49,152 pixels and needs 196,608 bytes. The loop
    // below reads at i * 4 without a bounds check and depends on this test.
    if (size_t(bytes.size()) != pixels * 4)
        throw Refused { "the depth map's bytes disagree with its size" };
    depth.depth.resize(pixels);
    for (size_t i = 0; i < pixels; ++i)
        depth.depth[i] = qFromLittleEndian<float>(bytes.constData() + i * 4);
    // An absent key leaves the vector empty, which stands for no confidence map. A key that is
    // present must be right, otherwise the whole line is refused and not just the map.
    if (d.contains("confidence")) {
        const QByteArray confidence = base64(d, "confidence");
        if (size_t(confidence.size()) != pixels)
            throw Refused { "the confidence map's bytes disagree with the depth size" };
        depth.confidence.assign(confidence.cbegin(), confidence.cend());
    }
    return depth;
}

ArTrackingState trackingOf(const std::string &name)
{
    for (const ArTrackingState s :
        { ArTrackingState::NotAvailable, ArTrackingState::Limited, ArTrackingState::Normal })
        if (name == trackingName(s))
            return s;
    throw Refused { "unknown tracking \"" + name + "\"" };
}

ArTrackingReason reasonOf(const std::string &name)
{
    for (const ArTrackingReason r :
        { ArTrackingReason::None, ArTrackingReason::Initializing, ArTrackingReason::ExcessiveMotion,
            ArTrackingReason::InsufficientFeatures, ArTrackingReason::Relocalizing, ArTrackingReason::Other })
        if (name == reasonName(r))
            return r;
    throw Refused { "unknown reason \"" + name + "\"" };
}

// The fallback covers a missing key only; a present value of another type, null included, is
// refused.
std::string text(const json &object, const char *key, const std::string &fallback = {})
{
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (!it->is_string())
        throw Refused { std::string("\"") + key + "\" is not a text" };
    return it->get<std::string>();
}

// Fills a local frame, so a throw from any helper discards the line whole. Timestamp, transform,
// tracking, intrinsics and image size are required; reason, depth, planes and image may be absent.
ArFrame readFrame(const json &line, const QString &folder)
{
    ArFrame frame;
    frame.timestamp = finiteNumber(line, "timestamp");
    const std::vector<double> transform = finiteNumbers(line, "transform", 16);
    for (size_t i = 0; i < 16; ++i)
        frame.transform[i] = float(transform[i]);
    frame.tracking = trackingOf(text(line, "tracking"));
    frame.reason = reasonOf(text(line, "reason", "none"));
    const std::vector<double> k = finiteNumbers(line, "intrinsics", 4);
    frame.intrinsics = { float(k[0]), float(k[1]), float(k[2]), float(k[3]) };
    const std::vector<double> size = finiteNumbers(line, "imageSize", 2);
    // Zero is accepted here, unlike in a depth map. A default-constructed QSize is -1 by -1, so a
    // frame logged without an image size is refused on reading.
    if (size[0] < 0 || size[1] < 0 || size[0] > 16384 || size[1] > 16384)
        throw Refused { "the image size is out of range" };
    frame.imageSize = QSize(int(size[0]), int(size[1]));
    if (line.contains("depth"))
        frame.depth = std::make_shared<const ArSceneDepth>(readDepth(line["depth"]));
    if (line.contains("planes")) {
        if (!line["planes"].is_array())
            throw Refused { "\"planes\" is not a list" };
        for (const json &p : line["planes"]) {
            if (!p.is_object())
                throw Refused { "a plane is not an object" };
            const std::vector<double> c = finiteNumbers(p, "centre", 3);
            const std::vector<double> e = finiteNumbers(p, "extent", 2);
            frame.planes.append({ QString::fromStdString(text(p, "id")),
                QVector3D(float(c[0]), float(c[1]), float(c[2])), float(e[0]), float(e[1]) });
        }
    }
    const QString image = QString::fromStdString(text(line, "image"));
    if (!image.isEmpty()) {
        // Only a plain file name beside the log: a recorded path never reaches elsewhere.
        if (image.contains(u'/') || image.contains(u'\\') || image.startsWith(u'.'))
            throw Refused { "the image is not a file name beside the log" };
        // Holds just the path and loads the file at each call. A missing or unreadable image
        // therefore gives a null QImage when asked for and does not refuse the line.
        frame.image = [path = QDir(folder).filePath(image)] { return QImage(path); };
    }
    return frame;
}

// Nothing is thrown from here, since parse calls it outside its try block. A wrong format or flag
// type rejects the whole log, while an unusable start uptime or video format falls back to the
// default or is skipped.
std::optional<ArFrameLogHeader> readHeader(const QByteArray &line, QString *error)
{
    const json h = json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
    // The order matters: broken JSON parses to a discarded value that is not an object, and
    // indexing a const object by a missing key is undefined.
    if (!h.is_object() || !h.contains("format") || h["format"] != kFormat) {
        if (error)
            *error = QStringLiteral("line 1: not an AR frame log header");
        return std::nullopt;
    }
    // A flag of another type is a damaged header, not a reason to stop the program.
    for (const char *flag : { "worldTracking", "sceneDepth" }) {
        if (h.contains(flag) && !h[flag].is_boolean()) {
            if (error)
                *error = QStringLiteral("line 1: \"%1\" is not true or false").arg(QLatin1String(flag));
            return std::nullopt;
        }
    }
    ArFrameLogHeader header;
    // `value` throws when a present key has another type, so the flag check above has to come
    // first.
    header.worldTracking = h.value("worldTracking", true);
    header.sceneDepth = h.value("sceneDepth", false);
    if (h.contains("startUptime") && h["startUptime"].is_number()
        && std::isfinite(h["startUptime"].get<double>()))
        header.startUptime = h["startUptime"].get<double>();
    if (h.contains("videoFormats") && h["videoFormats"].is_array()) {
        for (const json &f : h["videoFormats"]) {
            // An entry that is not a pair of integers is passed over without an error; [1920.0,
            // 1440] is one, as 1920.0 parses as a float.
            if (f.is_array() && f.size() == 2 && f[0].is_number_integer() && f[1].is_number_integer())
                header.videoFormats.append(QSize(f[0].get<int>(), f[1].get<int>()));
        }
    }
    return header;
}

} // namespace

std::optional<ArFrameLogContents> ArFrameLog::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The absolute folder keeps image paths valid if the working directory changes before an image
    // is loaded.
    return parse(file.readAll(), QFileInfo(path).absolutePath(), error);
}

std::optional<ArFrameLogContents> ArFrameLog::parse(
    const QByteArray &bytes, const QString &folder, QString *error)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    std::optional<ArFrameLogHeader> header = readHeader(lines.first(), error);
    if (!header)
        return std::nullopt;
    ArFrameLogContents contents;
    contents.header = *header;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &raw = lines[i];
        // Skips blank lines, such as the empty piece after the final newline. They still count in
        // `i`, so reported numbers match the file.
        if (raw.trimmed().isEmpty())
            continue;
        // The try block sits inside the loop so that one bad line, for instance a last line cut
        // short, costs only itself.
        try {
            const json line = json::parse(raw.constData(), raw.constData() + raw.size(), nullptr, false);
            if (!line.is_object())
                throw Refused { "not a JSON object" };
            const std::string type = text(line, "type");
            if (type == "frame")
                contents.entries.append(readFrame(line, folder));
            else if (type == "failure")
                contents.entries.append(ArLogFailure {
                    finiteNumber(line, "timestamp"), QString::fromStdString(text(line, "description")) });
            else if (type == "interruption")
                contents.entries.append(ArLogInterruption { finiteNumber(line, "timestamp") });
            else
                throw Refused { "unknown type \"" + type + "\"" };
        } catch (const Refused &refused) {
            contents.errors.append(
                QStringLiteral("line %1: %2").arg(i + 1).arg(QString::fromStdString(refused.why)));
        } catch (const json::exception &e) {
            contents.errors.append(QStringLiteral("line %1: %2").arg(i + 1).arg(QString::fromUtf8(e.what())));
        }
    }
    return contents;
}

// On failure it returns before touching the folder, stem or line count.
bool ArFrameLog::open(const QString &path, const ArFrameLogHeader &header)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QFileInfo info(path);
    m_folder = info.absolutePath();
    // Drops only the last suffix: "walk.1.ndjson" gives the stem "walk.1".
    m_stem = info.completeBaseName();
    m_lines = 1;
    json formats = json::array();
    for (const QSize &f : header.videoFormats)
        formats.push_back({ f.width(), f.height() });
    const json h { { "format", kFormat }, { "version", 1 }, { "worldTracking", header.worldTracking },
        { "sceneDepth", header.sceneDepth }, { "videoFormats", formats },
        { "startUptime", header.startUptime } };
    m_file.write(QByteArray::fromStdString(h.dump()) + '\n');
    return true;
}

// Expects one compact JSON object; its dump escapes line breaks inside strings, which keeps one
// entry per line. The flush after each entry means that a program that dies later still leaves the
// earlier lines in the file.
void ArFrameLog::writeLine(const QByteArray &line)
{
    ++m_lines;
    m_file.write(line + '\n');
    m_file.flush();
}

// The image is handled last, just before the line is written, because the line may name it only
// once the file exists.
void ArFrameLog::write(const ArFrame &frame, bool keepImage)
{
    json line { { "type", "frame" }, { "timestamp", frame.timestamp }, { "transform", frame.transform },
        { "tracking", trackingName(frame.tracking) }, { "reason", reasonName(frame.reason) },
        { "intrinsics",
            { frame.intrinsics.fx, frame.intrinsics.fy, frame.intrinsics.cx, frame.intrinsics.cy } },
        { "imageSize", { frame.imageSize.width(), frame.imageSize.height() } } };
    if (frame.depth) {
        const ArSceneDepth &d = *frame.depth;
        QByteArray bytes(qsizetype(d.depth.size() * 4), Qt::Uninitialized);
        // The byte order is fixed whatever the machine, mirroring the loop in readDepth.
        for (size_t i = 0; i < d.depth.size(); ++i)
            qToLittleEndian<float>(d.depth[i], bytes.data() + i * 4);
        json depth { { "size", { d.size.width(), d.size.height() } },
            { "depth", bytes.toBase64().toStdString() } };
        // The key is left out for an empty map, because readDepth would refuse an empty one for
        // not matching the pixel count.
        if (!d.confidence.empty())
            depth["confidence"] = QByteArray(
                reinterpret_cast<const char *>(d.confidence.data()), qsizetype(d.confidence.size()))
                                      .toBase64()
                                      .toStdString();
        line["depth"] = std::move(depth);
    }
    if (!frame.planes.isEmpty()) {
        json planes = json::array();
        for (const ArPlaneAnchor &p : frame.planes)
            planes.push_back(
                { { "id", p.id.toStdString() }, { "centre", { p.centre.x(), p.centre.y(), p.centre.z() } },
                    { "extent", { p.extentX, p.extentZ } } });
        line["planes"] = std::move(planes);
    }
    // `keepImage` is tested first so that the costly maker runs only for frames whose image is
    // wanted.
    if (keepImage && frame.image) {
        const QImage image = frame.image();
        const QString name
            = QStringLiteral("%1-%2.png").arg(m_stem).arg(m_lines + 1, 6, 10, QLatin1Char('0'));
        // If the image is null or cannot be saved, the frame is still logged, without an "image"
        // key, and reads back with an empty maker.
        if (!image.isNull() && image.save(QDir(m_folder).filePath(name)))
            line["image"] = name.toStdString();
    }
    writeLine(QByteArray::fromStdString(line.dump()));
}

void ArFrameLog::write(const ArLogFailure &failure)
{
    writeLine(QByteArray::fromStdString(json { { "type", "failure" }, { "timestamp", failure.timestamp },
        { "description", failure.description.toStdString() } }
                                            .dump()));
}

void ArFrameLog::write(const ArLogInterruption &interruption)
{
    writeLine(QByteArray::fromStdString(
        json { { "type", "interruption" }, { "timestamp", interruption.timestamp } }.dump()));
}

} // namespace qvn
