#pragma once

#include <QRasterWindow>
#include <QString>

namespace morvane::preview {

// Shows, in place of the pictures, why a script could not be played: AviSynth's message with the
// script's name and line, or that the engine ended. The message's parts, kept on one line by the
// protocol (" / " between them), go on lines of their own, wrapped to the window's width.
class MessageWindow : public QRasterWindow
{
    Q_OBJECT

public:
    MessageWindow(const QString& title, const QString& text);

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace morvane::preview
