#include "preview/errorline.h"

#include <QDir>
#include <QRegularExpression>

namespace morvane::preview {

namespace {

bool samePath(const QString& a, const QString& b)
{
    const QString left = QDir::cleanPath(QDir::fromNativeSeparators(a));
    const QString right = QDir::cleanPath(QDir::fromNativeSeparators(b));
#if defined(Q_OS_WIN)
    return left.compare(right, Qt::CaseInsensitive) == 0;
#else
    return left == right;
#endif
}

} // namespace

int errorLineOf(const QString& message, const QString& path)
{
    // Each place is a line of its own, its lines joined by " / " as the engine's messages come
    // here. An error inside an imported script names that script's line first, then the line of
    // ours that imported it; a path may hold parentheses itself.
    static const QRegularExpression place(
        QStringLiteral(R"((?:^| / )\((.+?), line (\d+)(?:, column \d+)?\)(?= / |\r?$))"),
        QRegularExpression::MultilineOption);
    int line = -1;
    for (const QRegularExpressionMatch& match : place.globalMatch(message)) {
        if (samePath(match.captured(1), path))
            line = match.captured(2).toInt();
    }
    return line > 0 ? line : -1;
}

} // namespace morvane::preview
