#pragma once

#include <QObject>

class QWidget;

namespace morvane {

// Receives files dragged from a file manager onto the widget it is attached to. One file gives
// its full path; several give every path followed by "\r\n". A target that refuses files shows
// the no-drop cursor and changes nothing.
class DropTarget : public QObject
{
    Q_OBJECT

public:
    DropTarget(const QString& objectName, QObject* parent);

    void attach(QWidget* area);
    void setAcceptsFiles(bool accepts) { m_accepts = accepts; }
    bool acceptsFiles() const { return m_accepts; }

signals:
    void fileReceived(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_accepts = true;
};

} // namespace morvane
