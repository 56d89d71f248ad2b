#include "ui/widgets/typedcombobox.h"

#include <QLineEdit>
#include <limits>

namespace morvane {

TypedComboBox::TypedComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Inline completion writes the rest of the first matching item into the box while the user
    // types: "2" would become "23.976".
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert); // Enter must never add the typed text as an item
    // On focus loss and Enter the combo looks the text up among its items and selects the match.
    // Those handlers are private slots: Qt 6.4 connects them by name, other versions may connect
    // them another way, so they cannot be named here. Dropping every connection from these two
    // line-edit signals to this combo removes them however they were made, and leaves the line
    // edit's other receivers alone. A line edit subclass could not swallow them: QLineEdit emits
    // both from inside its own key and focus handlers, which the subclass must still run.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
    lineEdit()->setMaxLength(std::numeric_limits<int>::max()); // QLineEdit cuts at 32767
}

} // namespace morvane
