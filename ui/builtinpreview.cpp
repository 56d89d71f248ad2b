#include "ui/builtinpreview.h"

#include "files/programfolder.h"
#include "ui/mountwait.h"
#include "ui/services.h"

#include <QPushButton>

namespace morvane {

BuiltInPreview::BuiltInPreview(const Services& services, QPushButton* mount, QPushButton* play,
                               QPushButton* pause, QObject* parent)
    : QObject(parent), m_services(services), m_play(play), m_pause(pause),
      m_client(services.previewProgram)
{
    // clang-format off
    connect(mount, &QPushButton::clicked, this, &BuiltInPreview::mount);
    connect(play,  &QPushButton::clicked, this, &BuiltInPreview::play);
    connect(pause, &QPushButton::clicked, this, &BuiltInPreview::pause);
    // clang-format on
    // The picture window went with the process: say why where it was.
    m_client.setEndedWhileOpen([this] { m_client.showFailure(); });
    m_client.setNoticeHandler([this](const QString& notice) { heard(notice); });
}

void BuiltInPreview::heard(const QString& notice)
{
    const QString word = notice.section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const int line = notice.section(QLatin1Char(' '), 1).toInt(&ok);
    if (!ok || line < 1)
        return;
    if (word == preview::notice::line) {
        emit errorLineChosen(line);
    } else if (word == preview::notice::control) {
        emit errorControlChosen(line);
    } else if (word == preview::notice::failed && m_lineOrigin) {
        const QString origin = m_lineOrigin(line);
        if (!origin.isEmpty())
            m_client.request(preview::command::origin + QLatin1Char(' ') + QString::number(line) +
                             preview::command::fieldSeparator + origin);
    }
}

void BuiltInPreview::mount()
{
    // A mount's wait takes no input, but a click delivered by other means must not start a
    // second mount, nor a play, in the middle of it (a pause asks the mode, which the client
    // refuses meanwhile, and so does nothing).
    if (m_client.isOpening())
        return;
    m_told.reset();
    if (openPreviewScript()) {
        tellSource();
        m_play->setEnabled(true);
        m_pause->setEnabled(true);
        return;
    }
    // Play and pause keep their state: a play after a failed mount tells its own message.
    m_services.showMessage(QStringLiteral("挂载失败！检查 预览用.AVS 是否可用？"),
                           MessageIcon::None);
    // Once the user has read that it failed, the picture window says why.
    m_client.showFailure();
}

bool BuiltInPreview::openPreviewScript()
{
    const MountWait wait(m_play->window(), [this] { m_client.cancel(); });
    return m_client.open(paths::previewScript(m_services.programFolder));
}

void BuiltInPreview::setSource(const std::optional<Source>& source)
{
    m_source = source;
    if (m_client.scriptOpen() && !m_client.isOpening() && m_told != m_source)
        tellSource();
}

void BuiltInPreview::tellSource()
{
    m_told = m_source;
    const QString argument = m_source ? QString::number(m_source->first) +
                                            preview::command::fieldSeparator +
                                            preview::escapedBytes(m_source->bytes)
                                      : QString(preview::reply::edited);
    // A preview that does not take it switches to nothing, which is all that is lost.
    m_client.request(preview::command::source + QLatin1Char(' ') + argument);
}

void BuiltInPreview::play()
{
    if (m_client.isOpening())
        return;
    if (!m_client.play())
        m_services.showMessage(
            QStringLiteral(
                "预览文件失败！\r\n可能原因是安装的解码器不够，建议安装60多MB的完美解码或终极解码，"
                "里面丰富的解码器应该能解决你的问题!"),
            MessageIcon::None);
}

void BuiltInPreview::pause()
{
    if (m_client.mode() == PreviewClient::Mode::Playing)
        m_client.pause();
}

} // namespace morvane
