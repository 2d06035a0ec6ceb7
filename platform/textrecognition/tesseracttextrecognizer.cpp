// SPDX-License-Identifier: MIT
#include "platform/textrecognition/tesseracttextrecognizer.h"

#include "platform/textrecognition/orientedimage.h"

#include <QTemporaryFile>
#include <memory>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace qvn {

namespace {

QString modelOf(const QString &language)
{
    const QString code = language.section(u'-', 0, 0).toLower();
    if (code == u"de")
        return QStringLiteral("deu");
    if (code == u"en")
        return QStringLiteral("eng");
    if (code == u"fr")
        return QStringLiteral("fra");
    if (code == u"it")
        return QStringLiteral("ita");
    return {};
}

struct TextDeleter
{
    void operator()(char *text) const { delete[] text; }
};

/// The line iterator's text without the line break the iterator appends.
QString lineText(tesseract::ResultIterator &iterator)
{
    const std::unique_ptr<char, TextDeleter> text(iterator.GetUTF8Text(tesseract::RIL_TEXTLINE));
    if (!text)
        return {};
    QString line = QString::fromUtf8(text.get());
    while (line.endsWith(u'\n'))
        line.chop(1);
    return line;
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath)
    : m_dataPath(std::move(dataPath))
{
}

QString TesseractTextRecognizer::modelNames(const QStringList &languages)
{
    QStringList models;
    for (const QString &language : languages) {
        const QString model = modelOf(language);
        if (!model.isEmpty() && !models.contains(model))
            models.append(model);
    }
    return models.isEmpty() ? QStringLiteral("eng") : models.join(u'+');
}

QList<RecognizedLine> TesseractTextRecognizer::recognize(
    const QImage &image, const TextRecognitionRequest &request) const
{
    const QImage upright
        = orientedImage(image, request.orientation).convertToFormat(QImage::Format_Grayscale8);
    if (upright.isNull() || upright.width() < 2 || upright.height() < 2)
        return {};

    // The custom words reach the engine as a user-words file; it must exist until Init has read it.
    QTemporaryFile words;
    if (!words.open())
        return {};
    for (const QString &word : request.customWords)
        words.write(word.toUtf8() + '\n');
    words.flush();

    // Dictionaries are init-time variables: off, so the engine does not correct codes like "KX".
    std::vector<std::string> names { "load_system_dawg", "load_freq_dawg", "user_words_file" };
    std::vector<std::string> values { "0", "0", words.fileName().toStdString() };
    tesseract::TessBaseAPI api;
    const QByteArray dataPath = m_dataPath.toUtf8();
    const QByteArray models = modelNames(request.languages).toUtf8();
    if (api.Init(m_dataPath.isEmpty() ? nullptr : dataPath.constData(), models.constData(),
            tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false)
        != 0)
        return {};
    // One core per recognition: the engine's OpenMP team spins while it waits, which on a busy
    // machine costs minutes instead of seconds; callers get parallelism from several workers.
    omp_set_dynamic(1);
    omp_set_num_threads(1);
    // A timetable is a grid of short texts, not a page of prose: find lines wherever they are.
    api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    api.SetImage(upright.constBits(), upright.width(), upright.height(), 1, int(upright.bytesPerLine()));
    api.SetSourceResolution(300);
    if (api.Recognize(nullptr) != 0)
        return {};

    QList<RecognizedLine> lines;
    const double width = upright.width();
    const double height = upright.height();
    std::unique_ptr<tesseract::ResultIterator> iterator(api.GetIterator());
    if (!iterator)
        return {};
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!iterator->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            continue;
        const double boxHeight = (bottom - top) / height;
        if (boxHeight < request.minimumTextHeight)
            continue;
        const QString text = lineText(*iterator);
        if (text.trimmed().isEmpty())
            continue;
        lines.append({ text, iterator->Confidence(tesseract::RIL_TEXTLINE) / 100.0,
            QRectF(left / width, 1 - bottom / height, (right - left) / width, boxHeight) });
    } while (iterator->Next(tesseract::RIL_TEXTLINE));
    api.End();
    return lines;
}

} // namespace qvn
