#include "core/cp936.h"

#include "core/bmptable.h"
#include "core/gb18030.h"
#include "core/tablecodec.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace morvane::cp936 {
namespace {

#ifdef Q_OS_WIN
// Windows' own table is the one AviSynth and the file system read with. No best fit: a
// character the code page lacks must come out as the default "?", not as a look-alike.
QByteArray encode936(const QString& text)
{
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

QString decode936(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(936, 0, bytes.constData(), length, nullptr, 0);
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(936, 0, bytes.constData(), length, reinterpret_cast<wchar_t*>(text.data()),
                        size);
    return text;
}

bool has936()
{
    static const bool has = IsValidCodePage(936);
    return has;
}
#else
// ICU's copy of Windows' table, where Qt has ICU.
constexpr auto codecName = "windows-936";

QByteArray encode936(const QString& text)
{
    QStringEncoder encoder(codecName, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString decode936(QByteArrayView bytes)
{
    QStringDecoder decoder(codecName, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool has936()
{
    static const bool has = QStringEncoder(codecName).isValid();
    return has;
}
#endif

// Each character followed by a line break, which 936 writes as the one byte 0x0A and never
// within a character: a codec that writes nothing for a character it lacks (ICU does so for
// invisible ones) cannot shift the others.
QString oneALine(const QString& characters)
{
    QString lines;
    lines.reserve(characters.size() * 2);
    for (QChar c : characters)
        lines += c + QChar(u'\n');
    return lines;
}

// GB18030's bytes, but 936's wherever reading them back in 936 gives the character.
BmpTable makeTable()
{
    const BmpTable& gb = gb18030::table();
    if (!has936() || !gb.usable())
        return gb;
    const QString all = BmpTable::everyCharacter();
    const QList<QByteArray> own = encode936(oneALine(all)).split('\n');
    const QStringList readBack = decode936(own.join('\n')).split(u'\n');
    if (own.size() != all.size() + 1 || readBack.size() != own.size())
        return gb;
    BmpTable table = gb;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (readBack[i] == all[i])
            table.set(all[i].unicode(), own[i]);
    return table;
}

const BmpTable& table()
{
    static const BmpTable made = makeTable();
    return made;
}

constexpr TableCodec codec{table, gb18030::encodePair, gb18030::append};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool available()
{
    return has936();
}

void append(QStringView text, QByteArray& bytes, Breaks breaks)
{
    appendWith(codec, text, bytes, breaks);
}

qsizetype length(QStringView text, Breaks breaks)
{
    return lengthWith(codec, text, breaks);
}

// 936 has no four-byte sequences, and its lead bytes are GB18030's: a lead byte followed by a
// digit starts one of GB18030's four-byte forms, anything else is 936's.
QString decode(QByteArrayView bytes)
{
    if (!has936())
        return gb18030::decode(bytes);
    QString text;
    qsizetype from = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto lead = quint8(bytes[at]);
        const bool twoOrMore = lead >= 0x81 && lead <= 0xFE && at + 1 < bytes.size();
        if (twoOrMore && isDigit(bytes[at + 1])) {
            text += decode936(bytes.sliced(from, at - from));
            const qsizetype length = std::min<qsizetype>(4, bytes.size() - at);
            text += gb18030::decode(bytes.sliced(at, length));
            at += length;
            from = at;
        } else {
            at += twoOrMore ? 2 : 1;
        }
    }
    return text + decode936(bytes.sliced(from));
}

} // namespace morvane::cp936
