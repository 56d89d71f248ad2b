/*
 * Tests extractIcon, which turns a module's first icon group or an icon file into a standard icon
 * file, and extractIconToFile, which does the same from one path to another. The helpers write
 * resource trees and one-section modules byte by byte, so a test can store entries in any order,
 * patch a single field or cut the bytes short; icoImages and icoProblem read results back. Results
 * are checked byte for byte, as fixed points when fed back in as .ico, and as empty when any part
 * of the input is out of bounds, with the target file left as it was.
 */
#include "files/iconextract.h"
#include "tests/support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <optional>
#include <vector>

using namespace morvane;
using morvane::test::fileBytesOrEmpty;
using morvane::test::putFile;

namespace {

// Writes the low 16 bits little-endian at at; those bytes must already exist.
void put16(QByteArray& bytes, qsizetype at, quint32 value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

// Low half first, so the value is little-endian across all four bytes.
void put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

// Grows by two bytes, then fills them, so the value lands at the new end.
void append16(QByteArray& bytes, quint32 value)
{
    bytes.append(2, '\0');
    put16(bytes, bytes.size() - 2, value);
}

void append32(QByteArray& bytes, quint32 value)
{
    bytes.append(4, '\0');
    put32(bytes, bytes.size() - 4, value);
}

// A resource entry's name: an id or a string.
struct Key
{
    // Both constructors are implicit, so dir and leaf take a number or a QString as key; a set
    // name wins over id when written.
    Key(quint32 number) : id(number) {}
    Key(const QString& text) : name(text) {}

    quint32 id = 0;
    std::optional<QString> name;
};

// A resource directory entry: a subdirectory, or data when it has no children.
struct Res
{
    // With children the entry is written as a subdirectory, otherwise as data, so a dir with an
    // empty child list becomes empty data.
    Key key;
    std::vector<Res> children;
    QByteArray data;
};

Res leaf(Key key, const QByteArray& data)
{
    return {std::move(key), {}, data};
}

Res dir(Key key, std::vector<Res> children)
{
    return {std::move(key), std::move(children), {}};
}

// Lays out a resource tree in the order given, which need not be the sorted one.
class ResourceWriter
{
public:
    // address is the section's RVA: data entries hold RVAs, while directory and name offsets count
    // from the start of the tree.
    explicit ResourceWriter(quint32 address) : m_address(address) {}

    // The tree as laid out, with offset 0 at the start of the section.
    QByteArray bytes;
    QList<qsizetype> dataEntries; // offsets of the data entries, in writing order

    // Reserves the 16-byte header and an 8-byte slot per entry, stores the named and id counts at
    // 12 and 14, then fills each slot, which appends that entry's name and children after the
    // table; returns the directory's offset. Slots are kept as offsets, so they stay valid while
    // bytes grows.
    quint32 writeDirectory(const std::vector<Res>& entries)
    {
        const qsizetype at = bytes.size();
        const auto named = std::count_if(entries.begin(), entries.end(),
                                         [](const Res& e) { return e.key.name.has_value(); });
        // Two entries, for example, reserve 16 + 2 × 8 = 32 bytes.
        bytes.append(16 + 8 * qsizetype(entries.size()), '\0');
        put16(bytes, at + 12, quint32(named));
        put16(bytes, at + 14, quint32(entries.size() - named));
        for (size_t i = 0; i < entries.size(); ++i) {
            writeEntry(at + 16 + 8 * qsizetype(i), entries[i]);
        }
        return quint32(at);
    }

private:
    void writeEntry(qsizetype entry, const Res& res)
    {
        if (const auto& name = res.key.name) {
            // The high bit marks a name: the offset points to a 16-bit length followed by the
            // UTF-16 code units, padded to four bytes.
            put32(bytes, entry, 0x80000000u | quint32(bytes.size()));
            append16(bytes, quint32(name->size()));
            bytes.append(reinterpret_cast<const char*>(name->utf16()), name->size() * 2);
            align();
        } else {
            put32(bytes, entry, res.key.id);
        }
        if (!res.children.empty()) {
            // The high bit marks a subdirectory; the child directory is laid out here, depth
            // first.
            put32(bytes, entry + 4, 0x80000000u | writeDirectory(res.children));
            return;
        }
        // A data entry is 16 bytes, RVA and size of the data with the rest zero; the data follows
        // at once, so its RVA is address plus the offset just past the entry.
        const qsizetype dataEntry = bytes.size();
        dataEntries.append(dataEntry);
        bytes.append(16, '\0');
        put32(bytes, dataEntry, m_address + quint32(bytes.size()));
        put32(bytes, dataEntry + 4, quint32(res.data.size()));
        bytes.append(res.data);
        align();
        // A data entry's offset has no high bit, which tells it apart from a subdirectory.
        put32(bytes, entry + 4, quint32(dataEntry));
    }

    // Pads to a four-byte boundary so the next structure starts aligned.
    void align()
    {
        while (bytes.size() % 4 != 0) {
            bytes.append('\0');
        }
    }

    quint32 m_address;
};

struct Pe
{
    QByteArray bytes;
    qsizetype resourceDirectoryEntry = 0; // data directory 2 in the optional header
    qsizetype sectionHeader = 0;          // of the one section
    qsizetype resources = 0;              // file offset of the resource tree
    QList<qsizetype> dataEntries;         // file offsets
};

// The section's RVA and its file offset; the headers fill the first 0x200 bytes.
constexpr quint32 kSectionAddress = 0x1000;
constexpr qsizetype kSectionOffset = 0x200;

// A minimal module: headers, then one .rsrc section holding the tree and nothing after it. With
// padding, the section's file part runs on that many zero bytes past its virtual size, as linkers
// round it up.
Pe buildPe(const std::vector<Res>& tree, bool plus = false, quint32 padding = 0)
{
    // The tree is laid out first, since its size goes into the data directory and the section
    // header.
    ResourceWriter resources(kSectionAddress);
    resources.writeDirectory(tree);

    Pe pe;
    QByteArray& b = pe.bytes;
    b = QByteArray(kSectionOffset, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    // The PE header is placed at 0x40, right after the 0x3C field that points to it.
    put32(b, 0x3C, 0x40);
    b.replace(0x40, 4, QByteArray("PE\0\0", 4));
    // COFF header: machine at 0, one section at 2, optional header size at 16.
    const qsizetype coff = 0x44;
    // The optional header's fixed part is 96 or 112 bytes, plus sixteen 8-byte data directories:
    // 96 + 128 = 224 and 112 + 128 = 240.
    const quint32 optionalSize = plus ? 240 : 224;
    put16(b, coff, plus ? 0x8664 : 0x14C);
    put16(b, coff + 2, 1);
    put16(b, coff + 16, optionalSize);
    const qsizetype optional = coff + 20;
    put16(b, optional, plus ? 0x20B : 0x10B);
    const qsizetype directories = optional + (plus ? 112 : 96);
    // The directory count sits in the four bytes just before the directories.
    put32(b, directories - 4, 16);
    // Entry 2, 16 bytes in, is the resource directory: the section's RVA and the tree's size.
    pe.resourceDirectoryEntry = directories + 16;
    put32(b, pe.resourceDirectoryEntry, kSectionAddress);
    put32(b, pe.resourceDirectoryEntry + 4, quint32(resources.bytes.size()));
    const qsizetype section = optional + optionalSize;
    pe.sectionHeader = section;
    b.replace(section, 5, ".rsrc");
    // Virtual size is the tree's size; the file size adds padding, and the file pointer is 0x200,
    // where the tree is appended.
    put32(b, section + 8, quint32(resources.bytes.size()));
    put32(b, section + 12, kSectionAddress);
    put32(b, section + 16, quint32(resources.bytes.size()) + padding);
    put32(b, section + 20, quint32(kSectionOffset));

    pe.resources = b.size();
    b.append(resources.bytes);
    b.append(qsizetype(padding), '\0');
    // Tree offsets become file offsets by adding the section's file offset.
    for (const qsizetype entry : resources.dataEntries) {
        pe.dataEntries.append(kSectionOffset + entry);
    }
    return pe;
}

// The fields of one 14-byte group directory entry, in the order groupData writes them.
struct GroupImage
{
    quint8 width, height, colours, reserved;
    quint16 planes, bits;
    quint32 bytesInRes;
    quint16 id;
};

// A header of reserved 0, type 1 and the count, then one entry per image; the last field is an
// icon's resource id, not a file offset.
QByteArray groupData(const QList<GroupImage>& images)
{
    QByteArray data;
    append16(data, 0);
    append16(data, 1);
    append16(data, quint32(images.size()));
    for (const GroupImage& i : images) {
        data.append(char(i.width)).append(char(i.height)).append(char(i.colours));
        data.append(char(i.reserved));
        append16(data, i.planes);
        append16(data, i.bits);
        append32(data, i.bytesInRes);
        append16(data, i.id);
    }
    return data;
}

// Every entry claims a 32-pixel, 32-bit image of 8 bytes, whatever the icon's data really holds.
QByteArray groupData(const QList<quint16>& iconIds)
{
    QList<GroupImage> images;
    for (const quint16 id : iconIds) {
        images.append({32, 32, 0, 0, 1, 32, 8, id});
    }
    return groupData(images);
}

// Each key gets distinct bytes, so a result shows which group was chosen.
QByteArray imageBytes(const QString& key)
{
    return "image of " + key.toUtf8();
}

// A bitmap image: its info header, then stand-in pixels. The header's height counts the picture
// and the mask below it.
QByteArray bitmapImage(qint32 width, qint32 height, quint16 planes, quint16 bits)
{
    // The 40-byte info header: size, width, doubled height, planes, bits, then 24 zero bytes for
    // the rest.
    QByteArray image;
    append32(image, 40);
    append32(image, quint32(width));
    append32(image, quint32(2 * height));
    append16(image, planes);
    append16(image, bits);
    image.append(24, '\0');
    return image + "pixels";
}

// A PNG image: the signature, the IHDR chunk that gives its size, then stand-in chunks.
QByteArray pngImage(quint32 width, quint32 height)
{
    // Signature, the chunk length 13 in big-endian and the IHDR type; width and height follow,
    // big-endian, at offsets 16 and 20.
    QByteArray image =
        QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray::fromHex("0000000d") + "IHDR";
    for (const quint32 value : {width, height}) {
        image.append(4, '\0');
        qToBigEndian(value, image.data() + image.size() - 4);
    }
    return image + QByteArray::fromHex("0806000000") + "crc." + "IDAT...";
}

// The first eight bytes of a directory entry, the same in an icon file and in an icon group.
QByteArray entryStart(quint8 width, quint8 height, quint8 colours, quint16 planes, quint16 bits)
{
    // Width, height, colours and a reserved zero, then planes and bits.
    QByteArray entry;
    entry.append(char(width)).append(char(height)).append(char(colours)).append('\0');
    append16(entry, planes);
    append16(entry, bits);
    return entry;
}

Key keyOf(const QString& text)
{
    // Numeric text becomes an id entry and any other text a named one, so "1" is id 1 and "MAIN" a
    // name.
    bool isNumber = false;
    const uint number = text.toUInt(&isNumber);
    return isNumber ? Key(number) : Key(text);
}

// One group per key in the order given, each with its own single icon.
Pe groupsPe(const QStringList& keys, bool plus = false)
{
    // Icons get ids from 100 up, one per group, each under language 0x409; groups go under type 14
    // and icons under type 3, which is written first.
    std::vector<Res> groups;
    std::vector<Res> icons;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const quint32 icon = 100 + quint32(i);
        groups.push_back(
            dir(keyOf(keys[i]), {leaf(0x409, groupData(QList<quint16>{quint16(icon)}))}));
        icons.push_back(dir(icon, {leaf(0x409, imageBytes(keys[i]))}));
    }
    return buildPe({dir(3, icons), dir(14, groups)}, plus);
}

// A valid module whose first group has one icon.
Pe simplePe()
{
    return groupsPe({u"1"_qs});
}

// The images of an icon file, through its directory.
QList<QByteArray> icoImages(const QByteArray& ico)
{
    // Each 16-byte entry after the 6-byte header holds its image's size at 8 and offset at 12.
    QList<QByteArray> images;
    const auto u32 = [&ico](qsizetype at) {
        return qFromLittleEndian<quint32>(ico.constData() + at);
    };
    const int count = qFromLittleEndian<quint16>(ico.constData() + 4);
    for (int i = 0; i < count; ++i) {
        images.append(ico.mid(u32(6 + 16 * i + 12), u32(6 + 16 * i + 8)));
    }
    return images;
}

// Two images stored out of order with a gap, and a reserved byte set.
QByteArray unusualIco()
{
    QByteArray ico = QByteArray::fromHex("000001000200"
                                         "1010000701000400030000002e000000"
                                         "20200000010020000500000029000000");
    ico += "gap" + QByteArray("\x89PNG!", 5) + "ABC" + "tail";
    return ico;
}

// The two images as the rewritten file holds them: gap and tail gone, packed right after the
// 38-byte header and directory, ABC first.
const QByteArray kUnusualIcoWritten = QByteArray::fromHex("000001000200"
                                                          "10100000010004000300000026000000"
                                                          "20200000010020000500000029000000") +
                                      "ABC" + QByteArray("\x89PNG!", 5);

// Where Windows keeps its own programs: the real folder on Windows; elsewhere wine's, when a wine
// prefix is there (WINEPREFIX, or the default one).
QString windowsSystemFolder()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("SystemRoot") + u"/system32"_qs;
#else
    // WINEPREFIX names the prefix when set; otherwise ~/.wine is tried.
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir::homePath() + u"/.wine"_qs;
    return prefix + u"/drive_c/windows/system32"_qs;
#endif
}

// Why the bytes are not a standard icon file, or nothing: the header, a directory whose images
// all lie inside the file, each image a PNG or a bitmap whose header gives the directory entry's
// width and twice its height (picture and mask).
QString icoProblem(const QByteArray& ico)
{
    const auto* data = reinterpret_cast<const uchar*>(ico.constData());
    if (ico.size() < 6 || qFromLittleEndian<quint16>(data) != 0 ||
        qFromLittleEndian<quint16>(data + 2) != 1)
        return u"no icon file header"_qs;
    const int count = qFromLittleEndian<quint16>(data + 4);
    // A count of 0, or fewer bytes than six plus 16 per entry, is rejected.
    if (count == 0 || ico.size() < 6 + 16 * count)
        return u"no or truncated directory"_qs;
    for (int i = 0; i < count; ++i) {
        const uchar* entry = data + 6 + 16 * i;
        const quint32 size = qFromLittleEndian<quint32>(entry + 8);
        const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
        // offset is checked first, so ico.size() - offset cannot go below zero; under 40 bytes
        // nothing can hold a bitmap header, so even a PNG must reach 40.
        if (size < 40 || offset > quint64(ico.size()) || size > ico.size() - offset)
            return u"image %1 outside the file"_qs.arg(i);
        const QByteArray image = ico.mid(offset, size);
        if (image.startsWith("\x89PNG"))
            continue;
        const auto* header = reinterpret_cast<const uchar*>(image.constData());
        // A zero width or height in the entry stands for 256.
        const qint32 width = entry[0] ? entry[0] : 256;
        const qint32 height = entry[1] ? entry[1] : 256;
        // The bitmap's height field counts picture and mask, so it must be twice the entry's
        // height.
        if (qFromLittleEndian<quint32>(header) != 40 ||
            qFromLittleEndian<qint32>(header + 4) != width ||
            qFromLittleEndian<qint32>(header + 8) != 2 * height)
            return u"image %1 is neither a PNG nor a %2x%3 bitmap"_qs.arg(i).arg(width).arg(height);
    }
    return {};
}

} // namespace

class TestIconExtract : public QObject
{
    Q_OBJECT

private slots:
    void firstGroup_data();
    void firstGroup();
    void firstLanguage();
    void groupWrittenByteExact_data();
    void groupWrittenByteExact();
    void iconFileRewritten();
    void entriesFromTheImages_data();
    void entriesFromTheImages();
    void nameEndingDecides_data();
    void nameEndingDecides();
    void malformedGivesNoIcon_data();
    void malformedGivesNoIcon();
    void everyTruncationGivesNoIcon();
    void damagedBytesGiveNothingOrAValidIcon();
    void writesTarget();
    void unwritableTargetGivesFalse_data();
    void unwritableTargetGivesFalse();
    void windowsOwnPrograms_data();
    void windowsOwnPrograms();
};

void TestIconExtract::firstGroup_data()
{
    QTest::addColumn<QStringList>("storedKeys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ids ascending") << QStringList{u"2"_qs, u"5"_qs} << u"2"_qs;
    // Among ids the lowest wins whatever the stored order: 2 out of 5, 300, 2, 7.
    QTest::newRow("ids unsorted") << QStringList{u"5"_qs, u"300"_qs, u"2"_qs, u"7"_qs} << u"2"_qs;
    // Any named group wins over every id group.
    QTest::newRow("named first") << QStringList{u"ZED"_qs, u"1"_qs} << u"ZED"_qs;
    QTest::newRow("named stored after id") << QStringList{u"1"_qs, u"APP"_qs} << u"APP"_qs;
    // Names are not sorted: the first stored name wins, MAIN before ALT.
    QTest::newRow("names keep stored order")
        << QStringList{u"3"_qs, u"MAIN"_qs, u"ALT"_qs} << u"MAIN"_qs;
}

void TestIconExtract::firstGroup()
{
    QFETCH(QStringList, storedKeys);
    QFETCH(QString, expected);

    // Each case runs on a PE32 and on a PE32+ module.
    for (const bool plus : {false, true}) {
        const QByteArray icon = extractIcon(groupsPe(storedKeys, plus).bytes, u"x.exe"_qs);
        // The icon must hold exactly one image, that of the expected key's group.
        QCOMPARE(icoImages(icon), QList<QByteArray>{imageBytes(expected)});
    }
}

void TestIconExtract::firstLanguage()
{
    // Both the group and its icon are stored with the later language first.
    const Pe pe = buildPe({dir(3, {dir(1, {leaf(0x409, "late image"), leaf(0x407, "early image")}),
                                   dir(2, {leaf(0x409, "other image")})}),
                           dir(14, {dir(1, {leaf(0x409, groupData(QList<quint16>{2})),
                                            leaf(0x407, groupData(QList<quint16>{1}))})})});
    // 0x407 is lower than 0x409, so the group naming icon 1 is used, and icon 1's 0x407 image,
    // though each is stored second.
    QCOMPARE(icoImages(extractIcon(pe.bytes, u"x.dll"_qs)),
             QList<QByteArray>{QByteArray("early image")});
}

void TestIconExtract::groupWrittenByteExact_data()
{
    QTest::addColumn<bool>("plus");
    QTest::addColumn<quint32>("padding"); // of the section's file part past its virtual size
    QTest::newRow("pe32") << false << 0u;
    QTest::newRow("pe32+") << true << 0u;
    // 512 bytes of file padding past the virtual size must leave the result unchanged.
    QTest::newRow("pe32, section padded") << false << 512u;
}

void TestIconExtract::groupWrittenByteExact()
{
    QFETCH(bool, plus);
    QFETCH(quint32, padding);

    // Images in group order, not id order; the image size is the data's, not the group's claim;
    // images too short for a header of their own keep the group's values; the reserved byte is
    // written as 0.
    const QByteArray png("\x89PNG!", 5);
    // Group 1 has the lower id and wins over group 9; its images are icons 7 and 2, so icon 3 is
    // never read.
    const QByteArray first =
        groupData(QList<GroupImage>{{16, 16, 16, 7, 1, 4, 999, 7}, {0, 0, 0, 0, 1, 32, 5, 2}});
    const QByteArray second = groupData(QList<GroupImage>{{48, 48, 0, 0, 1, 32, 3, 3}});
    const Pe pe = buildPe(
        {dir(3, {dir(2, {leaf(0, png)}), dir(3, {leaf(0, "not me")}), dir(7, {leaf(0, "AAAA")})}),
         dir(14, {dir(1, {leaf(0, first)}), dir(9, {leaf(0, second)})})},
        plus, padding);

    // Each entry is 16 bytes; AAAA lies at 6 + 2 × 16 = 38 and the PNG at 38 + 4 = 42, with sizes
    // 4 and 5 taken from the data.
    const QByteArray expected = QByteArray::fromHex("000001000200"
                                                    "10101000010004000400000026000000"
                                                    "0000000001002000050000002a000000") +
                                "AAAA" + png;
    QCOMPARE(extractIcon(pe.bytes, u"x.exe"_qs), expected);
}

void TestIconExtract::iconFileRewritten()
{
    // Rewriting a file already in the written form leaves it unchanged.
    QCOMPARE(extractIcon(unusualIco(), u"x.ico"_qs), kUnusualIcoWritten);
    QCOMPARE(extractIcon(kUnusualIcoWritten, u"x.ico"_qs), kUnusualIcoWritten);
}

void TestIconExtract::entriesFromTheImages_data()
{
    QTest::addColumn<QByteArray>("directory"); // what the source's directory says of the image
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QByteArray>("written"); // what the icon file's directory says of it

    // claim is what the source's directory says in most rows; where the image's own header can be
    // read, it replaces the claim.
    const QByteArray claim = entryStart(16, 16, 16, 1, 4);
    const QByteArray bitmap = bitmapImage(48, 48, 1, 4);
    // Colours follow from the bit count: 4 bits give 16, 1 bit gives 2, and 8, 24 and 32 bits give
    // 0.
    QTest::newRow("bitmap, 4 bits")
        << entryStart(32, 32, 0, 1, 32) << bitmap << entryStart(48, 48, 16, 1, 4);
    QTest::newRow("bitmap, 1 bit")
        << claim << bitmapImage(32, 32, 1, 1) << entryStart(32, 32, 2, 1, 1);
    QTest::newRow("bitmap, 8 bits: no colour count")
        << claim << bitmapImage(24, 24, 1, 8) << entryStart(24, 24, 0, 1, 8);
    QTest::newRow("bitmap taller than wide")
        << claim << bitmapImage(20, 40, 1, 24) << entryStart(20, 40, 0, 1, 24);
    // A side of 256 is written as 0, a side above 256 as 0 too, and 255 stays 255.
    QTest::newRow("bitmap of 256 and 255")
        << claim << bitmapImage(256, 255, 1, 32) << entryStart(0, 255, 0, 1, 32);
    QTest::newRow("bitmap above 256")
        << claim << bitmapImage(1000, 512, 1, 32) << entryStart(0, 0, 0, 1, 32);
    QTest::newRow("planes from the header")
        << claim << bitmapImage(16, 16, 2, 4) << entryStart(16, 16, 16, 2, 4);
    // In these rows a PNG's entry reads 0 colours, 1 plane and 32 bits, with its sides from IHDR.
    QTest::newRow("PNG") << claim << pngImage(64, 32) << entryStart(64, 32, 0, 1, 32);
    QTest::newRow("PNG of 255 and 256")
        << entryStart(0, 0, 0, 1, 32) << pngImage(255, 256) << entryStart(255, 0, 0, 1, 32);
    QTest::newRow("PNG above 256") << claim << pngImage(300, 70000) << entryStart(0, 0, 0, 1, 32);

    // No header of its own to be read: the directory's word stands.
    QTest::newRow("bitmap header cut short") << claim << bitmap.left(39) << claim;
    // A header size one byte past the image means the header is not all there.
    QTest::newRow("header size beyond the image") << claim << [&] {
        QByteArray image = bitmap;
        put32(image, 0, quint32(image.size() + 1));
        return image;
    }() << claim;
    // Only a 40-byte info header is read; a 12-byte one leaves the claim.
    QTest::newRow("12-byte core header") << claim << [&] {
        QByteArray image = bitmap;
        put32(image, 0, 12);
        return image;
    }() << claim;
    QTest::newRow("bitmap of no height") << claim << bitmapImage(16, 0, 1, 4) << claim;
    QTest::newRow("bitmap of negative width") << claim << bitmapImage(-16, 16, 1, 4) << claim;
    // 23 bytes end inside the height field, which spans offsets 20 to 23.
    QTest::newRow("PNG cut inside its size") << claim << pngImage(64, 256).left(23) << claim;
    QTest::newRow("PNG not starting with IHDR") << claim << [] {
        QByteArray image = pngImage(64, 32);
        image.replace(12, 4, "IDAT");
        return image;
    }() << claim;
    QTest::newRow("PNG of no width") << claim << pngImage(0, 32) << claim;
}

// The same image and directory values from an icon file and from a module's icon group.
void TestIconExtract::entriesFromTheImages()
{
    QFETCH(QByteArray, directory);
    QFETCH(QByteArray, image);
    QFETCH(QByteArray, written);

    // The icon file's entry: the 8 directory bytes, the size, then offset 22 = 6 + 16, right after
    // its single entry.
    QByteArray ico = QByteArray::fromHex("000001000100") + directory;
    append32(ico, quint32(image.size()));
    append32(ico, 22);
    ico += image;
    // The group's entry is 14 bytes: the same 8, the size, then icon id 1 where the file has an
    // offset.
    QByteArray group = QByteArray::fromHex("000001000100") + directory;
    append32(group, quint32(image.size()));
    append16(group, 1);
    const Pe pe =
        buildPe({dir(3, {dir(1, {leaf(0, image)})}), dir(14, {dir(1, {leaf(0, group)})})});

    const QByteArray fromIco = extractIcon(ico, u"x.ico"_qs);
    const QByteArray fromModule = extractIcon(pe.bytes, u"x.exe"_qs);
    // Both entries go into one string, so a failure message shows the ico and module entries side
    // by side.
    const auto entries = [](const QByteArray& a, const QByteArray& b) -> QByteArray {
        return "ico: " + a.toHex() + ", module: " + b.toHex();
    };
    // mid(6, 8) is the first 8 bytes of the only written entry.
    QCOMPARE(entries(fromIco.mid(6, 8), fromModule.mid(6, 8)), entries(written, written));
    QCOMPARE(icoImages(fromIco), QList<QByteArray>{image});
    QCOMPARE(icoImages(fromModule), QList<QByteArray>{image});
}

void TestIconExtract::nameEndingDecides_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");

    const QByteArray pe = simplePe().bytes;
    QTest::newRow("exe") << pe << u"C:/a/x.exe"_qs << true;
    QTest::newRow("DLL upper case") << pe << u"x.DLL"_qs << true;
    QTest::newRow("icl mixed case") << pe << u"icons.IcL"_qs << true;
    // Only the last three characters are matched, in any case: notanexe ends in exe.
    QTest::newRow("three last characters only") << pe << u"notanexe"_qs << true;
    QTest::newRow("ico") << unusualIco() << u"a.ICO"_qs << true;
    QTest::newRow("png") << unusualIco() << u"a.png"_qs << false;
    QTest::newRow("no ending") << pe << u"program"_qs << false;
    QTest::newRow("exe.bak") << pe << u"x.exe.bak"_qs << false;
    // The ending alone picks how the bytes are read, so a module named .ico and an icon file named
    // .exe both give nothing.
    QTest::newRow("module named ico") << pe << u"x.ico"_qs << false;
    QTest::newRow("icon named exe") << unusualIco() << u"x.exe"_qs << false;
}

void TestIconExtract::nameEndingDecides()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, name);
    QFETCH(bool, found);

    QCOMPARE(!extractIcon(source, name).isEmpty(), found);
}

void TestIconExtract::malformedGivesNoIcon_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("name");

    const QString exe = u"bad.exe"_qs;
    const Pe pe = simplePe();
    const qsizetype optional = 0x44 + 20;
    const qsizetype groupDataEntry = pe.dataEntries.last(); // the tree writes type 14 last
    const qsizetype iconDataEntry = pe.dataEntries.first();
    // Copies pe and writes one 32- or 16-bit field, so each row differs from a valid module in one
    // place.
    auto patched = [&pe](qsizetype at, quint32 value, bool wide = true) {
        QByteArray bytes = pe.bytes;
        wide ? put32(bytes, at, value) : put16(bytes, at, value);
        return bytes;
    };

    QTest::newRow("empty") << QByteArray() << exe;
    // 0x50 bytes stop inside the 20-byte COFF header that starts at 0x44.
    QTest::newRow("truncated header") << pe.bytes.left(0x50) << exe;
    QTest::newRow("e_lfanew outside the file") << patched(0x3C, 0x7FFFFFF0) << exe;
    // A value this close to 2^32 wraps around when added to in 32-bit arithmetic.
    QTest::newRow("e_lfanew wrapping") << patched(0x3C, 0xFFFFFFFE) << exe;
    QTest::newRow("16-bit module") << patched(0x40, 0x454E, false) << exe; // "NE"
    QTest::newRow("unknown optional header") << patched(optional, 0x107, false) << exe;
    // optional + 92 is the count field just before the directories; a count of 2 leaves out entry
    // 2, the resources.
    QTest::newRow("too few data directories") << patched(optional + 92, 2) << exe;
    // An optional header size of 96 + 16 covers only the first two directories.
    QTest::newRow("optional header too small") << patched(0x44 + 16, 96 + 16, false) << exe;
    QTest::newRow("absurd section count") << patched(0x44 + 2, 0xFFFF, false) << exe;
    QTest::newRow("resource rva outside every section")
        << patched(pe.resourceDirectoryEntry, 0x900000) << exe;
    // optional + 224 + 20 is the section header's file pointer.
    QTest::newRow("section file offset outside the file")
        << patched(optional + 224 + 20, 0x7FFFFFFF) << exe;
    // resources + 14 is the root directory's id count.
    QTest::newRow("absurd entry count") << patched(pe.resources + 14, 0xFFFF, false) << exe;
    // The group's name entry leads back to the root directory.
    QTest::newRow("directory loop") << [&] {
        QByteArray bytes = pe.bytes;
        const qsizetype typeEntry = pe.resources + 16 + 8; // type 14, after type 3
        const quint32 nameDirectory = qFromLittleEndian<quint32>(bytes.constData() + typeEntry + 4);
        // The name directory's first slot, 16 bytes in, gets offset 0 with the high bit: a
        // subdirectory that is the root itself.
        put32(bytes, pe.resources + (nameDirectory & 0x7FFFFFFF) + 16 + 4, 0x80000000u);
        return bytes;
    }() << exe;
    QTest::newRow("group data beyond the file") << patched(groupDataEntry + 4, 0x7FFFFFFF) << exe;
    QTest::newRow("absurd group count") << [&] {
        QByteArray bytes = pe.bytes;
        // The data entry's RVA minus the section's RVA is the group's offset in the tree; 4 bytes
        // past it lies the image count.
        put16(bytes,
              pe.resources + qFromLittleEndian<quint32>(bytes.constData() + groupDataEntry) -
                  kSectionAddress + 4,
              0xFFFF);
        return bytes;
    }() << exe;
    QTest::newRow("image size beyond the file") << patched(iconDataEntry + 4, 0x7FFFFFFF) << exe;
    QTest::newRow("image rva outside every section") << patched(iconDataEntry, 0x40000000) << exe;
    // The section's file part goes on, but the last data of the tree ends a byte past the part
    // that is mapped.
    const auto lastDataPastVirtualSize = [](Pe padded) {
        // Sets the virtual size one byte short of the end of the tree's last data.
        const qsizetype entry = padded.dataEntries.last();
        const quint32 end = qFromLittleEndian<quint32>(padded.bytes.constData() + entry) +
                            qFromLittleEndian<quint32>(padded.bytes.constData() + entry + 4);
        put32(padded.bytes, padded.sectionHeader + 8, end - kSectionAddress - 1);
        return padded.bytes;
    };
    const Res oneIcon = dir(3, {dir(1, {leaf(0, imageBytes(u"1"_qs))})});
    const Res oneGroup = dir(14, {dir(1, {leaf(0, groupData(QList<quint16>{1}))})});
    // Tree order decides which data is last: the group when icons come first, the image when
    // groups come first.
    QTest::newRow("group data past the section's virtual size")
        << lastDataPastVirtualSize(buildPe({oneIcon, oneGroup}, false, 512)) << exe;
    QTest::newRow("image data past the section's virtual size")
        << lastDataPastVirtualSize(buildPe({oneGroup, oneIcon}, false, 512)) << exe;
    // Icon 2 is absent, so the whole extraction gives nothing rather than icon 1 alone.
    QTest::newRow("group names a missing icon")
        << buildPe({dir(3, {dir(1, {leaf(0, "image")})}),
                    dir(14, {dir(1, {leaf(0, groupData(QList<quint16>{1, 2}))})})})
               .bytes
        << exe;
    QTest::newRow("group type is data, not a directory")
        << buildPe({dir(3, {dir(1, {leaf(0, "image")})}), leaf(14, groupData(QList<quint16>{1}))})
               .bytes
        << exe;
    // Many icon ids share one huge language directory, so each lookup would scan all of it.
    QTest::newRow("shared language directory") << [] {
        constexpr quint32 kCount = 20000;
        std::vector<Res> languages;
        std::vector<Res> icons;
        QList<quint16> ids;
        for (quint32 i = 1; i <= kCount; ++i) {
            languages.push_back(leaf(i, "x"));
            ids.append(quint16(i));
        }
        icons.push_back(dir(1, languages));
        for (quint32 i = 2; i <= kCount; ++i) {
            icons.push_back(dir(i, {leaf(0, "x")}));
        }
        Pe shared = buildPe({dir(3, icons), dir(14, {dir(1, {leaf(0, groupData(ids))})})});
        QByteArray& bytes = shared.bytes;
        // resources + 20 is the offset field of the root's first slot, the icon type.
        const qsizetype iconType =
            shared.resources +
            (qFromLittleEndian<quint32>(bytes.constData() + shared.resources + 20) & 0x7FFFFFFF);
        // The first icon id's slot points to the huge language directory; every other id's slot is
        // then pointed there too.
        const quint32 firstTarget = qFromLittleEndian<quint32>(bytes.constData() + iconType + 20);
        for (qsizetype i = 1; i < kCount; ++i) {
            put32(bytes, iconType + 16 + 8 * i + 4, firstTarget);
        }
        return bytes;
    }() << exe;
    QTest::newRow("ico count 0xFFFF") << [] {
        QByteArray ico = unusualIco();
        // 0xFFFF entries would need 6 + 16 × 65535 bytes of directory.
        put16(ico, 4, 0xFFFF);
        return ico;
    }() << u"bad.ico"_qs;
    QTest::newRow("ico count 0") << [] {
        QByteArray ico = unusualIco();
        put16(ico, 4, 0);
        return ico;
    }() << u"bad.ico"_qs;
    QTest::newRow("ico cursor type") << [] {
        QByteArray ico = unusualIco();
        put16(ico, 2, 2);
        return ico;
    }() << u"bad.ico"_qs;
    QTest::newRow("ico image offset outside the file") << [] {
        QByteArray ico = unusualIco();
        // 6 + 16 + 12 is the second entry's offset field.
        put32(ico, 6 + 16 + 12, 0xFFFFFFF0);
        return ico;
    }() << u"bad.ico"_qs;
    QTest::newRow("ico image size beyond the file") << [] {
        QByteArray ico = unusualIco();
        // 6 + 8 is the first entry's size field.
        put32(ico, 6 + 8, 100);
        return ico;
    }() << u"bad.ico"_qs;
    QTest::newRow("ico images overlapping past the file size") << [] {
        // Three entries in a file of 6 + 3 × 16 = 54 bytes.
        QByteArray ico = QByteArray::fromHex("000001000300");
        for (int i = 0; i < 3; ++i) {
            ico += QByteArray::fromHex("1010000001002000") + QByteArray::fromHex("1e000000") +
                   QByteArray::fromHex("06000000");
        }
        return ico;
    }() << u"bad.ico"_qs;
}

void TestIconExtract::malformedGivesNoIcon()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, name);

    QCOMPARE(extractIcon(source, name), QByteArray());

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString sourcePath = folder.filePath(name);
    const QString oldTarget = folder.filePath(u"old.ico"_qs);
    const QString newTarget = folder.filePath(u"new.ico"_qs);
    QVERIFY(putFile(sourcePath, source));
    QVERIFY(putFile(oldTarget, "old icon"));
    // The existing target keeps its bytes and no new target appears, so a failed extraction leaves
    // the folder as it was.
    QVERIFY(!extractIconToFile(sourcePath, oldTarget));
    QVERIFY(!extractIconToFile(sourcePath, newTarget));
    QCOMPARE(fileBytesOrEmpty(oldTarget), QByteArray("old icon"));
    QVERIFY(!QFile::exists(newTarget));
}

void TestIconExtract::everyTruncationGivesNoIcon()
{
    // Both fixtures end with bytes the icon needs, so no shorter prefix can still hold it.
    const QByteArray pe = simplePe().bytes;
    // The full bytes must give an icon, or the loop below would show nothing.
    QVERIFY(!extractIcon(pe, u"x.exe"_qs).isEmpty());
    for (qsizetype size = 0; size < pe.size(); ++size) {
        QVERIFY2(extractIcon(pe.left(size), u"x.exe"_qs).isEmpty(),
                 qPrintable(QString::number(size)));
    }
    for (qsizetype size = 0; size < kUnusualIcoWritten.size(); ++size) {
        QVERIFY2(extractIcon(kUnusualIcoWritten.left(size), u"x.ico"_qs).isEmpty(),
                 qPrintable(QString::number(size)));
    }
}

void TestIconExtract::damagedBytesGiveNothingOrAValidIcon()
{
    const Pe pe = buildPe({dir(3, {dir(1, {leaf(0, "one")}), dir(2, {leaf(0, "two")})}),
                           dir(14, {dir(u"MAIN"_qs, {leaf(0, groupData(QList<quint16>{1, 2}))})})},
                          true);
    for (qsizetype at = 0; at < pe.bytes.size(); ++at) {
        // Every byte of a PE32+ module with a named group is set in turn to all bits, the high bit
        // alone, and one.
        for (const char value : {'\xFF', '\x80', '\x01'}) {
            QByteArray damaged = pe.bytes;
            damaged[at] = value;
            const QByteArray icon = extractIcon(damaged, u"x.exe"_qs);
            // Whatever comes out is a standard icon file no bigger than twice the source.
            QVERIFY(icon.size() <= 2 * damaged.size());
            // Feeding the output back as .ico must return it unchanged.
            QVERIFY2(icon.isEmpty() || extractIcon(icon, u"x.ico"_qs) == icon,
                     qPrintable(QString::number(at)));
        }
    }
}

void TestIconExtract::writesTarget()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString source = folder.filePath(u"Player.EXE"_qs);
    const QString target = folder.filePath(u"player.ico"_qs);
    const QByteArray pe = simplePe().bytes;
    QVERIFY(putFile(source, pe));
    QVERIFY(putFile(target, QByteArray(5000, 'o'))); // an older, longer icon is replaced whole

    QVERIFY(extractIconToFile(source, target));
    // The file holds what extractIcon gives for the same bytes; the ending is matched in upper
    // case too.
    QCOMPARE(fileBytesOrEmpty(target), extractIcon(pe, source));
    QVERIFY(!fileBytesOrEmpty(target).isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2); // no temporary file left
}

void TestIconExtract::unwritableTargetGivesFalse_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << u"no folder/x.ico"_qs;
    QTest::newRow("target is a folder") << u"a folder"_qs;
}

void TestIconExtract::unwritableTargetGivesFalse()
{
    QFETCH(QString, target);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(u"a folder"_qs));
    const QString source = folder.filePath(u"x.exe"_qs);
    QVERIFY(putFile(source, simplePe().bytes));

    QVERIFY(!extractIconToFile(source, folder.filePath(target)));
    // The failed calls leave the folder a folder and create no missing folder.
    QVERIFY(QFileInfo(folder.filePath(u"a folder"_qs)).isDir());
    QVERIFY(!QFile::exists(folder.filePath(u"no folder"_qs)));
    // A missing source also gives false and writes no target.
    QVERIFY(!extractIconToFile(folder.filePath(u"missing.exe"_qs), folder.filePath(u"y.ico"_qs)));
    QVERIFY(!QFile::exists(folder.filePath(u"y.ico"_qs)));
}

void TestIconExtract::windowsOwnPrograms_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("notepad.exe") << u"notepad.exe"_qs;
    QTest::newRow("winecfg.exe") << u"winecfg.exe"_qs; // wine's only
    QTest::newRow("shell32.dll") << u"shell32.dll"_qs;
}

// Real program files, as the compiler and resource tools of Windows lay them out.
void TestIconExtract::windowsOwnPrograms()
{
    QFETCH(QString, name);

    const QString source = windowsSystemFolder() + u'/' + name;
    // Absent files skip the row, so the test runs on Windows and on a wine prefix alike.
    if (!QFileInfo(source).isFile())
        QSKIP(qPrintable(u"no "_qs + QDir::toNativeSeparators(source) + u" on this machine"_qs));

    const QByteArray icon = extractIcon(fileBytesOrEmpty(source), source);
    QVERIFY2(!icon.isEmpty(), "no icon found");
    // icoProblem's text becomes the failure message.
    QVERIFY2(icoProblem(icon).isEmpty(), qPrintable(icoProblem(icon)));
    QCOMPARE(extractIcon(icon, u"x.ico"_qs), icon);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A Chinese target name checks paths beyond ASCII.
    const QString target = folder.filePath(u"播放器图标.ico"_qs);
    QVERIFY(extractIconToFile(source, target));
    QCOMPARE(fileBytesOrEmpty(target), icon);
}

// Only a core application is created; the tests need no GUI.
QTEST_GUILESS_MAIN(TestIconExtract)
#include "tst_iconextract.moc"
