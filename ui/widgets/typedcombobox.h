#pragma once

#include <QComboBox>

namespace morvane {

// An editable list whose typed text is used exactly as typed: an item is selected only when the
// user picks it from the list (popup, arrow keys), never because the text matches or starts one.
class TypedComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TypedComboBox(QWidget* parent);
};

} // namespace morvane
