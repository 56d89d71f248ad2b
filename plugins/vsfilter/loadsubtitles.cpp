#include "plugins/vsfilter/loadsubtitles.h"

#include "plugins/vsfilter/textencoding.h"
#include "plugins/vsfilter/textrenderer.h"
#include "plugins/vsfilter/textsubtitles.h"
#include "plugins/vsfilter/vobsubindex.h"
#include "plugins/vsfilter/vobsubrenderer.h"

#include <QFile>
#include <QFileInfo>

namespace morvane::vsfilter {
namespace {

// Far beyond any real subtitle file; a larger one is something else, and is not read into memory.
constexpr qint64 largestTextFile = 64 * 1024 * 1024;

// The whole file, or why not.
QString readWhole(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (QFileInfo(path).isDir())
        return QStringLiteral("is a folder, not a file");
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be opened (%1)").arg(file.errorString());
    if (file.size() > largestTextFile)
        return QStringLiteral("is too large for a subtitle file (%1 MiB)")
            .arg(file.size() / (1024 * 1024));
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot be read (%1)").arg(file.errorString());
    return {};
}

// "TextSub: "a.srt" is empty": the fault reads on from the file's name.
QString message(const char* function, const QString& path, const QString& fault)
{
    return QStringLiteral("%1: \"%2\" %3").arg(QLatin1String(function), path, fault);
}

// "VobSub: "a.idx": the .idx gives no palette": the fault is a sentence of its own.
QString sentence(const char* function, const QString& path, const QString& fault)
{
    return QStringLiteral("%1: \"%2\": %3").arg(QLatin1String(function), path, fault);
}

std::unique_ptr<Subtitles> failed(QString& error, const QString& text)
{
    error = text;
    return nullptr;
}

} // namespace

std::unique_ptr<Subtitles> loadTextSub(const QString& path, int charset, double fps, int width,
                                       int height, QString& error)
{
    QByteArray bytes;
    if (QString fault = readWhole(path, bytes); !fault.isEmpty())
        return failed(error, message("TextSub", path, fault));
    if (bytes.isEmpty())
        return failed(error, message("TextSub", path, QStringLiteral("is empty")));
    // Text has no NUL bytes but in UTF-16; a file that does is something else named as text.
    const TextEncoding encoding = detectEncoding(bytes, charset);
    const bool utf16 = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
    if (!utf16 && bytes.contains('\0'))
        return failed(error, message("TextSub", path,
                                     QStringLiteral("holds binary data, not subtitle text")));
    TextSubtitles subtitles;
    const QString fault = readTextSubtitles(toUtf8(bytes, charset), path, fps, subtitles);
    if (!fault.isEmpty())
        return failed(error, message("TextSub", path, fault));
    QString renderFault;
    std::unique_ptr<Subtitles> renderer =
        TextRenderer::create(subtitles, width, height, renderFault);
    if (!renderer)
        return failed(error, message("TextSub", path, renderFault));
    return renderer;
}

VobSubPaths vobSubPaths(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const bool named = suffix.compare(u"idx", Qt::CaseInsensitive) == 0 ||
                       suffix.compare(u"sub", Qt::CaseInsensitive) == 0;
    const QString base = named ? path.chopped(suffix.size() + 1) : path;
    // Keep the letter case the user gave the extension, for file systems that mind it.
    const bool upper = named && suffix.front().isUpper();
    return VobSubPaths{base + (upper ? u".IDX" : u".idx"), base + (upper ? u".SUB" : u".sub")};
}

std::unique_ptr<Subtitles> loadVobSub(const QString& path, int width, int height, QString& error)
{
    const VobSubPaths paths = vobSubPaths(path);
    QByteArray idx;
    if (QString fault = readWhole(paths.idx, idx); !fault.isEmpty())
        return failed(error, message("VobSub", paths.idx, fault));
    VobSubIndex index;
    if (QString fault = parseVobSubIndex(idx, index); !fault.isEmpty())
        return failed(error, sentence("VobSub", paths.idx, fault));
    // A .sub can be large; mapped, only the packets the .idx names are read.
    QFile sub(paths.sub);
    if (!sub.open(QIODevice::ReadOnly))
        return failed(error,
                      message("VobSub", paths.sub,
                              QStringLiteral("cannot be opened (%1)").arg(sub.errorString())));
    if (sub.size() == 0)
        return failed(error, message("VobSub", paths.sub, QStringLiteral("is empty")));
    const uchar* mapped = sub.map(0, sub.size());
    if (!mapped)
        return failed(error, message("VobSub", paths.sub,
                                     QStringLiteral("cannot be read (%1)").arg(sub.errorString())));
    const QByteArrayView bytes(mapped, sub.size());
    QString fault;
    std::unique_ptr<Subtitles> renderer =
        VobSubRenderer::create(index, bytes, width, height, fault);
    sub.unmap(const_cast<uchar*>(mapped));
    if (!renderer)
        return failed(error, sentence("VobSub", paths.sub, fault));
    return renderer;
}

} // namespace morvane::vsfilter
