// Stands in for an outside program in tst_process on Windows, where a started program must be a
// real one: writes the count of arguments it was given, then each argument, in UTF-8 and each
// ending in NUL, to the file named by MORVANE_ARGUMENTS_FILE. The file appears whole or not at all.
#include <string>
#include <windows.h>

namespace {

std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string bytes(static_cast<size_t>(size), '\0'); // the NUL ending is kept
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

bool writeFile(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring output(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"MORVANE_ARGUMENTS_FILE", output.data(),
                                                 static_cast<DWORD>(output.size()));
    if (length == 0 || length >= output.size())
        return 2;
    output.resize(length);

    std::string bytes = std::to_string(argc - 1) + '\0';
    for (int i = 1; i < argc; ++i)
        bytes += utf8(argv[i]);
    const std::wstring part = output + L".part";
    if (!writeFile(part, bytes) ||
        !MoveFileExW(part.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 1;
    return 0;
}
