/*
 * Tracks with a flag whether the rate was typed: editing the line sets it, picking an item from
 * the list clears it, and so does a silent selection.
 */
#include "ui/widgets/frameratebox.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace morvane {

FrameRateBox::FrameRateBox(QWidget* parent) : TypedComboBox(parent)
{
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(this, &QComboBox::activated, this, [this] { m_typed = false; });
}

void FrameRateBox::selectItemSilently(int index)
{
    // Signals are blocked, so listeners get no index change; the flag is cleared by hand.
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
    m_typed = false;
}

} // namespace morvane
