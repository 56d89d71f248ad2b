/*
 * Creates each kind of form control, gives it its parent, name and absolute geometry through
 * place(), and sets the look that kind always has. TextBox variants differ only in alignment,
 * background and input mode.
 */
#include "ui/form.h"

#include "ui/widgets/typedcombobox.h"
#include "ui/widgets/wrapbutton.h"

namespace morvane::form {

QFont font(const QString& family, int pixelSize, bool bold)
{
    QFont f;
    // The named family comes first, then two common Linux CJK families as fallbacks.
    f.setFamilies(
        {family, QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QFont songFont(int pixelSize, bool bold)
{
    QFont f = font(QStringLiteral("宋体"), pixelSize, bold);
    // Puts the Latin name SimSun before "宋体", so the list reads SimSun, 宋体, then the two
    // fallbacks.
    f.setFamilies(QStringList{QStringLiteral("SimSun")} + f.families());
    return f;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h)
{
    return place(new QLabel(text, parent), name, x, y, w, h);
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w,
                 int h)
{
    auto* box = place(new QGroupBox(caption, parent), name, x, y, w, h);
    box->lower(); // controls drawn over a frame are not its children; keep them visible
    return box;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w,
                 int h)
{
    return place(new QCheckBox(caption, parent), name, x, y, w, h);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int x, int y,
                    int w, int h, bool enabled)
{
    // Built as a WrapButton but returned as a plain QPushButton.
    auto* b = place(new WrapButton(caption, parent), name, x, y, w, h);
    b->setEnabled(enabled);
    // In a dialog the button will not become the default and take the Enter key when it gets the
    // focus.
    b->setAutoDefault(false);
    return b;
}

QComboBox* list(QWidget* parent, const QString& name, const QStringList& items, bool editable,
                int x, int y, int w, int h)
{
    // Only an editable list is built as a TypedComboBox; a fixed list stays a plain QComboBox.
    auto* combo =
        place(editable ? new TypedComboBox(parent) : new QComboBox(parent), name, x, y, w, h);
    combo->addItems(items);
    return combo;
}

TextBox* input(QWidget* parent, const QString& name, const QString& text, int x, int y, int w,
               int h)
{
    auto* box = place(new TextBox(name, parent), name, x, y, w, h);
    box->setText(text);
    box->setAlignment(Qt::AlignCenter);
    // Disabled with read-only input, per the header's button-face look, until its group is
    // switched on.
    box->setInputEnabled(false, InputMode::ReadOnly);
    return box;
}

TextBox* fragmentBox(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    auto* box = place(new TextBox(name, parent), name, x, y, w, h);
    box->setAlignment(Qt::AlignCenter);
    // Read-only but left enabled, so it keeps its white background.
    box->setInputMode(InputMode::ReadOnly);
    box->setBackground(Qt::white);
    return box;
}

TextBox* pathBox(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    auto* box = place(new TextBox(name, parent), name, x, y, w, h);
    // Disabled at start, with normal input once enabled.
    box->setInputEnabled(false, InputMode::Normal);
    return box;
}

TextBox* numberBox(QWidget* parent, const QString& name, const QString& text, InputMode mode, int x,
                   int y, int w, int h)
{
    auto* box = place(new TextBox(name, parent), name, x, y, w, h);
    box->setText(text);
    box->setAlignment(Qt::AlignCenter);
    box->setInputMode(mode);
    box->setBackground(Qt::white);
    return box;
}

} // namespace morvane::form
