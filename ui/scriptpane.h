#pragma once

#include <QPlainTextEdit>

namespace morvane {

// A plain-text script box. Its text is always read with "\r\n" line ends, whatever the widget
// keeps inside, and changed() follows the same rule as TextBox: once per user change, and exactly
// once, synchronously, for every text the program writes, even an unchanged one.
class ScriptPane : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ScriptPane(const QString& objectName, QWidget* parent = nullptr);

    QString text() const;
    void writeText(const QString& text);

signals:
    void changed();
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace morvane
