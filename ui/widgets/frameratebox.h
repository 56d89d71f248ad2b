#pragma once

#include "ui/widgets/typedcombobox.h"

namespace morvane {

// The frame-rate box of the source settings: typing into it leaves no item selected, although a
// QComboBox keeps its old index while the user types.
class FrameRateBox : public TypedComboBox
{
    Q_OBJECT

public:
    explicit FrameRateBox(QWidget* parent);
    // The selected item, or -1 after the user typed a rate.
    int selectedItem() const { return m_typed ? -1 : currentIndex(); }
    void selectItemSilently(int index);

private:
    bool m_typed = false;
};

} // namespace morvane
