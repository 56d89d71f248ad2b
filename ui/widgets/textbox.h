#pragma once

#include "core/inputmode.h"

#include <QLineEdit>

namespace morvane {

// A single-line edit box of the form. Its changed() signal is the box's text-changed event: it
// fires once for every change the user makes, and exactly once, synchronously, for every text the
// program writes through writeText(), also when that text equals the current one. Handlers rely
// on that: writing the same path twice rebuilds a fragment twice.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(const QString& objectName, QWidget* parent = nullptr);

    void writeText(const QString& text);

    InputMode inputMode() const { return m_mode; }
    // Switching the mode never changes the text.
    void setInputMode(InputMode mode);

    // An option-group input is enabled (white, the group's number mode) or disabled
    // (button-face colour, read-only). Only the background and the mode change.
    void setInputEnabled(bool enabled, InputMode enabledMode);

    void setBackground(const QColor& colour);
    void setButtonFaceBackground();

signals:
    void changed(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applyFocusLossRewrite();
    // Integer and decimal boxes filter what comes in and are rewritten when left.
    bool filtersText() const;
    bool refusesDrag(const QDropEvent& event) const;

    InputMode m_mode = InputMode::Normal;
};

} // namespace morvane
