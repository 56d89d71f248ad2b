#include "plugins/dgdecode/d2vproject.h"

#include "plugins/dgdecode/sourceerror.h"

#include <charconv>
#include <filesystem>
#include <limits>

namespace morvane::plugins {

namespace {

constexpr std::string_view magic = "DGIndexProjectFile";
// Version 16 is what the indexer has written since 2010. 14 and 15, still met in older projects,
// lay their data lines out the same way (info matrix file position skip vob cell flags...), so
// they are read alike; anything else is refused rather than guessed at.
constexpr int oldestVersion = 14;
constexpr int newestVersion = 16;
constexpr int largestSide = 8192;

// The text line by line, with its line numbers for the messages; "\r\n" and "\n" alike.
class Lines
{
public:
    explicit Lines(std::string_view text) : m_text(text) {}
    bool next(std::string_view& line)
    {
        if (m_at >= m_text.size())
            return false;
        size_t end = m_text.find('\n', m_at);
        if (end == std::string_view::npos)
            end = m_text.size();
        line = m_text.substr(m_at, end - m_at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_at = end + 1;
        ++m_number;
        return true;
    }
    int number() const { return m_number; }

private:
    std::string_view m_text;
    size_t m_at = 0;
    int m_number = 0;
};

[[noreturn]] void fail(const std::string& why)
{
    throw SourceError(why);
}

[[noreturn]] void failAt(int line, const std::string& why)
{
    fail("工程文件第 " + std::to_string(line) + " 行" + why);
}

template <typename T> bool number(std::string_view text, T& value, int base = 10)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base);
    return result.ec == std::errc() && result.ptr == end;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The next field of a data line, separated by spaces.
bool nextField(std::string_view& line, std::string_view& field)
{
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    if (line.empty())
        return false;
    const size_t end = std::min(line.find(' '), line.size());
    field = line.substr(0, end);
    line.remove_prefix(end);
    return true;
}

// Projects made on Windows name their files with backslashes, often with a drive letter. A
// relative name is found in the project's folder, as the indexer means it; an absolute Windows
// name cannot exist here, so its last part is looked for beside the project, where a copied DVD
// folder puts it.
std::string resolvedName(std::string_view name, const std::string& folder)
{
    std::string path(name);
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    const bool windowsAbsolute = path.size() >= 2 && path[1] == ':';
    if (!windowsAbsolute && !path.empty() && path.front() == '/')
        return path;
    if (windowsAbsolute)
        path = path.substr(
            path.find_last_of('/') == std::string::npos ? 2 : path.find_last_of('/') + 1);
    return folder + path;
}

int readVersion(std::string_view first)
{
    if (first.substr(0, magic.size()) != magic)
        fail("不是 DVD 工程文件（.d2v）：第一行应是 DGIndexProjectFile 加版本号");
    int version = 0;
    if (!number(trimmed(first.substr(magic.size())), version))
        fail("不是 DVD 工程文件（.d2v）：第一行的版本号无法识别");
    if (version < oldestVersion || version > newestVersion)
        fail("工程文件的版本 " + std::to_string(version) + " 不认识（能读取第 " +
             std::to_string(oldestVersion) + " 至 " + std::to_string(newestVersion) + " 版）");
    return version;
}

void readFiles(Lines& lines, D2vProject& project, const std::string& folder)
{
    std::string_view line;
    int count = 0;
    if (!lines.next(line) || !number(trimmed(line), count) || count < 1 || count > 10000)
        failAt(lines.number(), "应是源文件的个数");
    for (int i = 0; i < count; ++i) {
        if (!lines.next(line) || trimmed(line).empty())
            failAt(lines.number(), "应是第 " + std::to_string(i + 1) + " 个源文件的名字");
        project.files.push_back(resolvedName(trimmed(line), folder));
    }
}

// "29970 (30000/1001)" in version 16; older files give the rate in thousandths alone.
void readRate(std::string_view value, int line, D2vProject& project)
{
    const size_t open = value.find('(');
    if (open != std::string_view::npos) {
        const std::string_view fraction =
            trimmed(value.substr(open + 1, value.find(')', open) - open - 1));
        const size_t slash = fraction.find('/');
        if (slash != std::string_view::npos &&
            number(trimmed(fraction.substr(0, slash)), project.rateNum) &&
            number(trimmed(fraction.substr(slash + 1)), project.rateDen) && project.rateNum > 0 &&
            project.rateDen > 0 && project.rateNum <= 0xffffffff && project.rateDen <= 0xffffffff)
            return;
        failAt(line, "的帧率无法识别");
    }
    std::int64_t thousandths = 0;
    if (!number(trimmed(value), thousandths) || thousandths <= 0 || thousandths > 1000000)
        failAt(line, "的帧率无法识别");
    // The NTSC rates are written rounded; their exact values are the usual fractions.
    if (thousandths == 23976 || thousandths == 29970 || thousandths == 59940) {
        project.rateNum = (thousandths + 24) / 1000 * 1000;
        project.rateDen = 1001;
    } else {
        project.rateNum = thousandths;
        project.rateDen = 1000;
    }
}

void readSize(std::string_view value, int line, D2vProject& project)
{
    const size_t x = value.find('x');
    if (x == std::string_view::npos || !number(trimmed(value.substr(0, x)), project.width) ||
        !number(trimmed(value.substr(x + 1)), project.height) || project.width < 2 ||
        project.height < 2 || project.width > largestSide || project.height > largestSide)
        failAt(line, "的画面尺寸无法识别");
}

void readClipping(std::string_view value, int line, D2vProject& project)
{
    int* sides[] = {&project.clipLeft, &project.clipRight, &project.clipTop, &project.clipBottom};
    for (int* side : sides) {
        const size_t comma = std::min(value.find(','), value.size());
        if (!number(trimmed(value.substr(0, comma)), *side) || *side < 0 || *side > largestSide)
            failAt(line, "的裁剪值无法识别");
        value.remove_prefix(std::min(comma + 1, value.size()));
    }
}

void readSetting(std::string_view key, std::string_view value, int line, D2vProject& project)
{
    int code = 0;
    if (key == "Stream_Type") {
        if (!number(value, code) || code < 0 || code > 2)
            failAt(line, "的流类型无法识别");
        project.streamType = code;
    } else if (key == "Transport_Packet_Size") {
        if (!number(value, code) || (code != 188 && code != 192 && code != 204))
            failAt(line, "的传输包大小无法识别（应是 188、192 或 204）");
        project.transportPacketSize = code;
    } else if (key == "MPEG2_Transport_PID") {
        // Video, audio and clock reference PIDs, in hex; only the video's matters here.
        if (!number(trimmed(value.substr(0, value.find(','))), code, 16) || code < 0 ||
            code > 0x1fff)
            failAt(line, "的传输流 PID 无法识别");
        project.videoPid = code;
    } else if (key == "MPEG_Type") {
        if (!number(value, code) || (code != 1 && code != 2))
            failAt(line, "的 MPEG 类型无法识别");
        project.mpegType = code;
    } else if (key == "Field_Operation") {
        if (!number(value, code) || code < 0 || code > 2)
            failAt(line, "的场处理方式无法识别");
        project.fieldOperation = static_cast<FieldOperation>(code);
    } else if (key == "Frame_Rate") {
        readRate(value, line, project);
    } else if (key == "Picture_Size") {
        readSize(value, line, project);
    } else if (key == "Clipping") {
        readClipping(value, line, project);
    } else if (key == "Luminance_Filter" && value != "0,0") {
        // Gamma and offset of the luma, set in the indexer: this build has no such filter, and
        // a picture made without it would look wrong without a word.
        failAt(line, "设置了亮度滤镜（Luminance_Filter=" + std::string(value) +
                         "），本程序没有这一功能；请在工程里设为 0,0");
    }
    // The rest (iDCT_Algorithm, YUVRGB_Scale, Aspect_Ratio, Location, ...) do not change which
    // picture a frame is or its YUV values.
}

void readSettings(Lines& lines, D2vProject& project)
{
    std::string_view line;
    bool any = false;
    while (lines.next(line)) {
        line = trimmed(line);
        if (line.empty()) {
            if (any)
                return;
            continue;
        }
        any = true;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            failAt(lines.number(), "应是“名称=值”形式的设置");
        std::string_view value = trimmed(line.substr(equals + 1));
        // "Frame_Rate=29970 (30000/1001)" keeps its brackets; others may carry a remark in them.
        const std::string_view key = trimmed(line.substr(0, equals));
        if (key != "Frame_Rate")
            value = trimmed(value.substr(0, value.find(" (")));
        readSetting(key, value, lines.number(), project);
    }
}

void readGroup(std::string_view line, int lineNumber, D2vProject& project, bool& ended)
{
    std::string_view field;
    std::string_view fields[7];
    for (std::string_view& leading : fields) {
        if (!nextField(line, leading))
            failAt(lineNumber,
                   "的数据不完整（应有 info matrix file position skip vob cell 和各图像的标志）");
    }
    // info (hex bits about the group), matrix, skip, vob and cell tell nothing this reader needs:
    // which picture is which comes from the stream itself, counted from the group's start.
    PictureGroup group;
    unsigned info = 0;
    if (!number(fields[0], info, 16) || !number(fields[2], group.file) ||
        !number(fields[3], group.position) || group.position < 0)
        failAt(lineNumber, "的数据无法识别");
    if (group.file < 0 || group.file >= static_cast<int>(project.files.size()))
        failAt(lineNumber, "指向第 " + std::to_string(group.file + 1) +
                               " 个源文件，而文件列表只有 " + std::to_string(project.files.size()) +
                               " 个");
    while (nextField(line, field)) {
        unsigned flags = 0;
        if (!number(field, flags, 16) || flags > 0xff)
            failAt(lineNumber, "的图像标志“" + std::string(field) + "”无法识别");
        if (flags == 0xff) { // the end of the stream's data
            ended = true;
            break;
        }
        group.pictures.push_back(PictureFlags{static_cast<std::uint8_t>(flags)});
    }
    if (group.pictures.empty())
        failAt(lineNumber, "没有图像");
    if (project.pictureCount > std::numeric_limits<int>::max() / 4 - 1000)
        failAt(lineNumber, "之前的图像太多");
    group.firstPicture = project.pictureCount;
    group.line = lineNumber;
    project.pictureCount += static_cast<int>(group.pictures.size());
    project.groups.push_back(std::move(group));
}

void readGroups(Lines& lines, D2vProject& project)
{
    std::string_view line;
    bool ended = false;
    while (!ended && lines.next(line)) {
        line = trimmed(line);
        if (line.empty())
            continue;
        if (line.substr(0, 8) == "FINISHED")
            break;
        readGroup(line, lines.number(), project, ended);
    }
}

} // namespace

D2vProject parseD2v(std::string_view text, const std::string& folder)
{
    Lines lines(text);
    std::string_view first;
    if (!lines.next(first))
        fail("工程文件是空的");
    D2vProject project;
    project.version = readVersion(trimmed(first));
    readFiles(lines, project, folder);
    readSettings(lines, project);
    if (project.width == 0)
        fail("工程文件没有画面尺寸（Picture_Size）");
    if (project.rateNum == 0)
        fail("工程文件没有帧率（Frame_Rate）");
    if (project.clipLeft + project.clipRight >= project.width - 1 ||
        project.clipTop + project.clipBottom >= project.height - 1)
        fail("工程文件的裁剪（Clipping）比画面还大");
    readGroups(lines, project);
    if (project.groups.empty())
        fail("工程文件没有数据行");
    return project;
}

} // namespace morvane::plugins
