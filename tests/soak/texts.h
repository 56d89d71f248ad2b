#pragma once

#include <QString>
#include <QStringList>

namespace morvane::soak {

// What the monkey types: digits, signs, letters, Chinese, full-width and other scripts' digits,
// blanks, quotes, separators and characters outside the BMP and outside GBK.
inline QStringList typedTexts()
{
    return {"0",     "7",
            "42",    "-",
            "-5",    "+3",
            ".",     "0.5",
            "-1.25", ",",
            "1e3",   "１２",
            "٣",     "abc",
            "XYZ",   "中",
            "中文",  "字幕５",
            "😀",     "é",
            " ",     "  ",
            "\"",    "'",
            "\\",    "C:\\视频\\a b.avi",
            "\t",    "한국어",
            "00",    "999999999999"};
}

// Texts of 100,000 characters: one of digits alone, one mixed.
inline QString longText(bool digitsOnly)
{
    const QString unit =
        digitsOnly ? QStringLiteral("1234567890") : QStringLiteral("中a1 -.é字幕\"5");
    QString text;
    text.reserve(100000);
    while (text.size() < 100000)
        text += unit;
    text.truncate(100000);
    return text;
}

// What goes through the clipboard: the typed texts, line breaks of every kind, and scripts that
// the stand-in library and the real engine can open, fail on, or crash with.
inline QStringList pastedTexts()
{
    return typedTexts() + QStringList{"line1\nline2",
                                      "a\r\nb",
                                      "a\rb",
                                      QString(QChar::LineSeparator),
                                      "frames=40\r\nfps=25/1",
                                      "frames=500",
                                      "STANDIN_FAIL",
                                      "frames=500\r\ncrash_at=20",
                                      "frames=500\r\nframe_delay_ms=300",
                                      "frames=500\r\nslow_at=1\r\nslow_ms=4000",
                                      "STANDIN_CRASH",
                                      "BlankClip(length=100, fps=25)",
                                      // Frame 1 takes seconds to make.
                                      "BlankClip(length=100, fps=25)\r\nScriptClip(\"\"\"\r\n"
                                      "if (current_frame == 1) { x = 0\r\n"
                                      "for (i = 0, 2000000) { x = x + 1 } }\r\nlast\"\"\")",
                                      "Version()",
                                      longText(false),
                                      longText(true)};
}

// What an input method commits in one go.
inline QStringList committedTexts()
{
    return {"中5", "五", "3.5", "一二三", "ｃ", "-２", "字幕", "😀", longText(false)};
}

} // namespace morvane::soak
