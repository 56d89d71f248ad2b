#include "files/iconextract.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <vector>

namespace morvane {

namespace {

// Icons come from small files; reading a bigger one whole just to look for an icon would cost
// more memory than any icon is worth.
constexpr qint64 kMaxSourceBytes = qint64(256) * 1024 * 1024;

constexpr quint32 kRtIcon = 3;
constexpr quint32 kRtGroupIcon = 14;
constexpr quint32 kHighBit = 0x80000000u;

// Reads little-endian values at offsets that come from the file itself. A read outside the bytes
// gives 0 and marks the reader failed for good, so a structure can be read whole and checked once.
// Offsets are 64-bit so that sums of 32-bit fields cannot wrap.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool ok() const { return !m_failed; }
    quint64 size() const { return quint64(m_bytes.size()); }
    bool contains(quint64 offset, quint64 length) const
    {
        return offset <= size() && length <= size() - offset;
    }
    quint8 u8(quint64 offset) { return quint8(read(offset, 1)); }
    quint16 u16(quint64 offset) { return quint16(read(offset, 2)); }
    quint32 u32(quint64 offset) { return quint32(read(offset, 4)); }
    QByteArrayView slice(quint64 offset, quint64 length)
    {
        if (!contains(offset, length)) {
            m_failed = true;
            return {};
        }
        return m_bytes.sliced(qsizetype(offset), qsizetype(length));
    }

private:
    quint64 read(quint64 offset, int length)
    {
        const QByteArrayView bytes = slice(offset, quint64(length));
        quint64 value = 0;
        for (qsizetype i = bytes.size() - 1; i >= 0; --i) {
            value = (value << 8) | quint8(bytes[i]);
        }
        return value;
    }

    QByteArrayView m_bytes;
    bool m_failed = false;
};

// One image and the values of its directory entry.
struct IconImage
{
    quint8 width = 0;
    quint8 height = 0;
    quint8 colours = 0;
    quint16 planes = 0;
    quint16 bits = 0;
    QByteArrayView bytes;
};

// A size as a directory entry holds it: one byte, where 0 stands for 256 and for anything bigger.
quint8 entrySize(quint32 size)
{
    return size < 256 ? quint8(size) : 0;
}

// A bitmap image starts with its info header (40 bytes, or one of the later, longer kinds that
// begin the same way); its height covers the picture and the mask below it. The old 12-byte core
// header and nonsense sizes give nothing.
std::optional<IconImage> bitmapEntry(QByteArrayView image)
{
    ByteReader header(image);
    const quint32 headerSize = header.u32(0);
    const auto width = qint32(header.u32(4));
    const auto height = qint32(header.u32(8)) / 2;
    const quint16 planes = header.u16(12);
    const quint16 bits = header.u16(14);
    if (!header.ok() || headerSize < 40 || !header.contains(0, headerSize) || width <= 0 ||
        height <= 0) {
        return {};
    }
    const quint8 colours = bits < 8 ? quint8(1u << bits) : 0;
    return IconImage{
        entrySize(quint32(width)), entrySize(quint32(height)), colours, planes, bits, image};
}

// A PNG image gives its size in the IHDR chunk that must come first. Its pixel format is its own
// business; the entry calls it one plane of 32 bits, as the platform's tools write a PNG image's
// entry, so that a loader choosing by colour depth takes it for the full-colour image it is.
std::optional<IconImage> pngEntry(QByteArrayView image)
{
    constexpr qsizetype kSizeEnd = 8 + 4 + 4 + 8; // signature, chunk length and type, the size
    if (image.size() < kSizeEnd || image.sliced(12, 4) != "IHDR") {
        return {};
    }
    const auto width = qFromBigEndian<quint32>(image.data() + 16);
    const auto height = qFromBigEndian<quint32>(image.data() + 20);
    if (width == 0 || height == 0) {
        return {};
    }
    return IconImage{entrySize(width), entrySize(height), 0, 1, 32, image};
}

// The entry as the image's own header describes it: a directory that disagrees with its images
// would have the platform pick an image by a size or depth it does not have. Where the image's
// header cannot be read (too short, of an unknown kind) the source's directory values stay: an
// entry was never better than the source's word for it, and one odd image must not cost the
// others, which a loader checks on their own when it draws them.
IconImage describedByItself(const IconImage& image)
{
    const QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);
    const std::optional<IconImage> own =
        image.bytes.startsWith(pngSignature) ? pngEntry(image.bytes) : bitmapEntry(image.bytes);
    return own.value_or(image);
}

void appendU16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

void appendU32(QByteArray& out, quint32 value)
{
    appendU16(out, quint16(value & 0xFFFF));
    appendU16(out, quint16(value >> 16));
}

// The standard layout: header, one directory entry per image, then the images in that order.
QByteArray writeIconFile(const QList<IconImage>& images)
{
    if (images.isEmpty() || images.size() > 0xFFFF) {
        return {};
    }
    constexpr quint64 kHeaderSize = 6;
    constexpr quint64 kEntrySize = 16;
    quint64 total = kHeaderSize + kEntrySize * quint64(images.size());
    for (const IconImage& image : images) {
        total += quint64(image.bytes.size());
    }
    if (total > 0xFFFFFFFFu) {
        return {};
    }
    QByteArray out;
    out.reserve(qsizetype(total));
    appendU16(out, 0);
    appendU16(out, 1);
    appendU16(out, quint16(images.size()));
    quint32 offset = quint32(kHeaderSize + kEntrySize * quint64(images.size()));
    for (const IconImage& listed : images) {
        const IconImage image = describedByItself(listed);
        out.append(char(image.width)).append(char(image.height)).append(char(image.colours));
        out.append('\0');
        appendU16(out, image.planes);
        appendU16(out, image.bits);
        appendU32(out, quint32(image.bytes.size()));
        appendU32(out, offset);
        offset += quint32(image.bytes.size());
    }
    for (const IconImage& image : images) {
        out.append(image.bytes);
    }
    return out;
}

// Repeated or overlapping images could otherwise make the output many times the input.
bool fitsInSource(const QList<IconImage>& images, quint64 sourceSize)
{
    quint64 total = 0;
    for (const IconImage& image : images) {
        total += quint64(image.bytes.size());
    }
    return total <= sourceSize;
}

QByteArray iconFromIconFile(QByteArrayView bytes)
{
    ByteReader file(bytes);
    const quint16 count = file.u16(4);
    if (file.u16(0) != 0 || file.u16(2) != 1 || count == 0 || !file.contains(6, count * 16ull)) {
        return {};
    }
    QList<IconImage> images;
    images.reserve(count);
    for (quint64 at = 6; at < 6 + count * 16ull; at += 16) {
        IconImage image{file.u8(at),      file.u8(at + 1),  file.u8(at + 2),
                        file.u16(at + 4), file.u16(at + 6), {}};
        const quint32 size = file.u32(at + 8);
        image.bytes = file.slice(file.u32(at + 12), size);
        if (size == 0) {
            return {};
        }
        images.append(image);
    }
    if (!file.ok() || !fitsInSource(images, file.size())) {
        return {};
    }
    return writeIconFile(images);
}

// --- Windows program files -------------------------------------------------------------------

struct Section
{
    quint32 address = 0;
    quint32 extent = 0; // the part of the section that comes from the file
    quint32 fileOffset = 0;
};

struct PeLayout
{
    std::vector<Section> sections; // ascending by address
    quint32 resourceAddress = 0;
};

std::optional<PeLayout> readPeLayout(ByteReader& file)
{
    if (file.u16(0) != 0x5A4D) { // "MZ"
        return {};
    }
    const quint64 signature = file.u32(0x3C);
    if (file.u32(signature) != 0x00004550) { // "PE\0\0"; a 16-bit "NE" module stops here
        return {};
    }
    const quint64 coff = signature + 4;
    const quint16 sectionCount = file.u16(coff + 2);
    const quint16 optionalSize = file.u16(coff + 16);
    const quint64 optional = coff + 20;
    const quint16 magic = file.u16(optional);
    if (magic != 0x10B && magic != 0x20B) { // PE32, PE32+
        return {};
    }
    const quint64 directories = optional + (magic == 0x10B ? 96 : 112);
    const quint64 resourceEntry = directories + 2 * 8;
    if (file.u32(directories - 4) < 3 || resourceEntry + 8 > optional + optionalSize) {
        return {};
    }
    PeLayout layout;
    layout.resourceAddress = file.u32(resourceEntry);
    const quint64 table = optional + optionalSize;
    if (!file.contains(table, sectionCount * 40ull)) {
        return {};
    }
    layout.sections.reserve(sectionCount);
    for (quint64 at = table; at < table + sectionCount * 40ull; at += 40) {
        const quint32 virtualSize = file.u32(at + 8);
        const quint32 rawSize = file.u32(at + 16);
        // Old linkers leave the virtual size 0; otherwise file bytes past it are not mapped.
        const quint32 extent = virtualSize == 0 ? rawSize : std::min(virtualSize, rawSize);
        layout.sections.push_back({file.u32(at + 12), extent, file.u32(at + 20)});
    }
    std::stable_sort(layout.sections.begin(), layout.sections.end(),
                     [](const Section& a, const Section& b) { return a.address < b.address; });
    if (!file.ok() || layout.resourceAddress == 0) {
        return {};
    }
    return layout;
}

// The file bytes from a relative virtual address to the end of its section's file part, clipped
// to the file.
QByteArrayView bytesFrom(const PeLayout& pe, QByteArrayView file, quint32 address)
{
    const auto after = std::upper_bound(
        pe.sections.begin(), pe.sections.end(), address,
        [](quint32 value, const Section& section) { return value < section.address; });
    if (after == pe.sections.begin()) {
        return {};
    }
    const Section& section = *std::prev(after);
    const quint64 into = address - section.address;
    if (into >= section.extent) {
        return {};
    }
    const quint64 start = section.fileOffset + into;
    const quint64 end =
        std::min(quint64(section.fileOffset) + section.extent, quint64(file.size()));
    if (start >= end) {
        return {};
    }
    return file.sliced(qsizetype(start), qsizetype(end - start));
}

struct ResourceEntry
{
    quint32 name = 0;
    quint32 target = 0;
    qsizetype order = 0;

    bool named() const { return (name & kHighBit) != 0; }
    bool leadsToDirectory() const { return (target & kHighBit) != 0; }
    quint32 offset() const { return target & ~kHighBit; }
};

// The order in which a lookup takes entries: named ones first in their stored order, then ids
// ascending. Files store their directories that way, but an unsorted one gives the same answer.
bool lookupOrder(const ResourceEntry& a, const ResourceEntry& b)
{
    if (a.named() != b.named()) {
        return a.named();
    }
    if (!a.named() && a.name != b.name) {
        return a.name < b.name;
    }
    return a.order < b.order;
}

// The resource tree, addressed by offsets from its start. Lookups follow one fixed path of three
// levels (type, name, language), so an entry that points back to an ancestor only shows up as
// the wrong kind of entry, never as a cycle. Every directory entry read is charged to a budget
// sized by the bytes, so directories crafted to share their entries cannot multiply the work.
class ResourceTree
{
public:
    explicit ResourceTree(QByteArrayView bytes)
        : m_reader(bytes), m_budget(bytes.size() / 8 * 2 + 64)
    {
    }

    std::optional<std::vector<ResourceEntry>> entries(quint32 directory)
    {
        const quint64 count =
            quint64(m_reader.u16(directory + 12ull)) + m_reader.u16(directory + 14ull);
        const quint64 first = directory + 16ull;
        m_budget -= qint64(count);
        if (!m_reader.ok() || m_budget < 0 || !m_reader.contains(first, count * 8)) {
            return {};
        }
        std::vector<ResourceEntry> result;
        result.reserve(count);
        for (quint64 i = 0; i < count; ++i) {
            result.push_back(
                {m_reader.u32(first + i * 8), m_reader.u32(first + i * 8 + 4), qsizetype(i)});
        }
        return result;
    }

    // The subdirectory that the first entry of the directory leads to.
    std::optional<quint32> firstSubdirectory(quint32 directory)
    {
        const auto entry = firstEntry(directory);
        if (!entry || !entry->leadsToDirectory()) {
            return {};
        }
        return entry->offset();
    }

    // The data (address and size) of the first language under a name directory.
    std::optional<std::pair<quint32, quint32>> firstLanguageData(quint32 nameDirectory)
    {
        const auto entry = firstEntry(nameDirectory);
        if (!entry || entry->leadsToDirectory()) {
            return {};
        }
        const quint32 address = m_reader.u32(entry->offset());
        const quint32 size = m_reader.u32(entry->offset() + 4ull);
        if (!m_reader.ok()) {
            return {};
        }
        return std::pair{address, size};
    }

    // Ids of a type directory mapped to their name directories; a repeated id keeps the first.
    std::optional<QHash<quint32, quint32>> idDirectories(quint32 typeDirectory)
    {
        const auto list = entries(typeDirectory);
        if (!list) {
            return {};
        }
        QHash<quint32, quint32> result;
        for (const ResourceEntry& entry : *list) {
            if (!entry.named() && entry.leadsToDirectory() && !result.contains(entry.name)) {
                result.insert(entry.name, entry.offset());
            }
        }
        return result;
    }

    std::optional<quint32> typeDirectory(quint32 type)
    {
        const auto list = idDirectories(0);
        if (!list || !list->contains(type)) {
            return {};
        }
        return list->value(type);
    }

private:
    std::optional<ResourceEntry> firstEntry(quint32 directory)
    {
        const auto list = entries(directory);
        if (!list || list->empty()) {
            return {};
        }
        return *std::min_element(list->begin(), list->end(), lookupOrder);
    }

    ByteReader m_reader;
    qint64 m_budget;
};

struct GroupEntry
{
    IconImage format;
    quint16 id = 0;
};

std::optional<QList<GroupEntry>> readGroup(QByteArrayView bytes)
{
    ByteReader group(bytes);
    const quint16 count = group.u16(4);
    if (group.u16(0) != 0 || group.u16(2) != 1 || count == 0 || !group.contains(6, count * 14ull)) {
        return {};
    }
    QList<GroupEntry> entries;
    entries.reserve(count);
    for (quint64 at = 6; at < 6 + count * 14ull; at += 14) {
        entries.append({{group.u8(at),
                         group.u8(at + 1),
                         group.u8(at + 2),
                         group.u16(at + 4),
                         group.u16(at + 6),
                         {}},
                        group.u16(at + 12)});
    }
    return entries;
}

// The file bytes of resource data, only when all of them lie in one section and in the file.
std::optional<QByteArrayView> resourceData(const PeLayout& pe, QByteArrayView file,
                                           std::optional<std::pair<quint32, quint32>> data)
{
    if (!data) {
        return {};
    }
    const QByteArrayView from = bytesFrom(pe, file, data->first);
    if (data->second == 0 || quint64(from.size()) < data->second) {
        return {};
    }
    return from.first(qsizetype(data->second));
}

// The first icon group, with every image it names; all or nothing.
QByteArray iconFromProgramFile(QByteArrayView bytes)
{
    ByteReader file(bytes);
    const auto pe = readPeLayout(file);
    if (!pe) {
        return {};
    }
    ResourceTree tree(bytesFrom(*pe, bytes, pe->resourceAddress));
    const auto groupType = tree.typeDirectory(kRtGroupIcon);
    const auto groupName = groupType ? tree.firstSubdirectory(*groupType) : std::nullopt;
    const auto groupBytes =
        resourceData(*pe, bytes, groupName ? tree.firstLanguageData(*groupName) : std::nullopt);
    const auto group = groupBytes ? readGroup(*groupBytes) : std::nullopt;
    const auto iconType = group ? tree.typeDirectory(kRtIcon) : std::nullopt;
    const auto icons = iconType ? tree.idDirectories(*iconType) : std::nullopt;
    if (!icons) {
        return {};
    }
    QList<IconImage> images;
    images.reserve(group->size());
    for (const GroupEntry& entry : *group) {
        const auto icon = icons->constFind(entry.id);
        if (icon == icons->cend()) {
            return {};
        }
        const auto image = resourceData(*pe, bytes, tree.firstLanguageData(*icon));
        if (!image) {
            return {};
        }
        images.append(entry.format);
        images.last().bytes = *image;
    }
    if (!fitsInSource(images, quint64(bytes.size()))) {
        return {};
    }
    return writeIconFile(images);
}

enum class SourceKind { None, ProgramFile, IconFile };

SourceKind sourceKind(const QString& name)
{
    const QString ending = name.right(3);
    const auto is = [&ending](const char* expected) {
        return ending.compare(QLatin1StringView(expected), Qt::CaseInsensitive) == 0;
    };
    if (is("exe") || is("dll") || is("icl")) {
        return SourceKind::ProgramFile;
    }
    return is("ico") ? SourceKind::IconFile : SourceKind::None;
}

} // namespace

QByteArray extractIcon(const QByteArray& sourceBytes, const QString& sourceName)
{
    switch (sourceKind(sourceName)) {
    case SourceKind::ProgramFile:
        return iconFromProgramFile(sourceBytes);
    case SourceKind::IconFile:
        return iconFromIconFile(sourceBytes);
    case SourceKind::None:
        break;
    }
    return {};
}

bool extractIconToFile(const QString& sourcePath, const QString& targetPath)
{
    if (sourceKind(sourcePath) == SourceKind::None) {
        return false;
    }
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly) || source.size() > kMaxSourceBytes) {
        return false;
    }
    // Bounded again, as the file may grow while it is read.
    const QByteArray bytes = source.read(kMaxSourceBytes + 1);
    if (bytes.size() > kMaxSourceBytes) {
        return false;
    }
    const QByteArray icon = extractIcon(bytes, sourcePath);
    if (icon.isEmpty()) {
        return false;
    }
    QSaveFile target(targetPath);
    // commit() misses a failing buffered write: the flush must be checked first.
    return target.open(QIODevice::WriteOnly) && target.write(icon) == icon.size() &&
           target.flush() && target.commit();
}

} // namespace morvane
