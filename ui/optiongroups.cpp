/*
 * Ties each option check box on the pages to the script fragment it controls. A user's click
 * enables or disables the group's inputs and writes or empties its fragment. Later edits rebuild
 * that fragment. The groups hold pointers to widgets they do not own. SubtitleGroup alone also
 * keeps each row's fragment and one file picker per row. Every group listens to clicked, so
 * setChecked() on a box does not switch its group.
 */
#include "ui/optiongroups.h"

#include "ui/widgets/droptarget.h"

#include <QCheckBox>
#include <QPushButton>

namespace morvane {

// m_recipe is kept as a reference, so the Recipe passed in must outlive the group.
FilterGroup::FilterGroup(QCheckBox* check, QList<TextBox*> inputs, TextBox* fragment,
                         const Recipe& recipe, InputMode kind, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_fragment(fragment), m_recipe(recipe),
      m_kind(kind)
{
    connect(check, &QCheckBox::clicked, this, &FilterGroup::switchTo);
    for (TextBox* input : std::as_const(m_inputs))
        connect(input, &TextBox::changed, this, &FilterGroup::rebuild);
}

void FilterGroup::switchTo(bool on)
{
    if (on) {
        // The inputs are enabled before rebuilding, and rebuilding reads whatever they still hold,
        // so switching back on restores the fragment from their last values.
        for (TextBox* input : std::as_const(m_inputs))
            input->setInputEnabled(true, m_kind);
        rebuild();
        return;
    }
    // Switching off empties the fragment first; the inputs keep their text while disabled.
    m_fragment->writeText(QString());
    for (TextBox* input : std::as_const(m_inputs))
        input->setInputEnabled(false, m_kind);
}

void FilterGroup::rebuild()
{
    // One text per input, in the order the inputs were given, so the recipe receives them in that
    // order.
    QStringList texts;
    for (const TextBox* input : std::as_const(m_inputs))
        texts << input->text();
    m_fragment->writeText(m_recipe.apply(texts));
}

SharpenGroup::SharpenGroup(QCheckBox* check, TextBox* amount, TextBox* fragment, QObject* parent)
    : QObject(parent), m_amount(amount), m_fragment(fragment)
{
    connect(check, &QCheckBox::clicked, this, &SharpenGroup::switchTo);
    // Every later edit of the amount remakes the fragment with the changed-value recipe.
    connect(amount, &TextBox::changed, this, [this](const QString& text) {
        m_fragment->writeText(recipes::sharpenChanged().apply({text}));
    });
}

void SharpenGroup::switchTo(bool on)
{
    if (!on) {
        m_amount->setInputEnabled(false, InputMode::Decimal);
        m_fragment->writeText(QString());
        return;
    }
    m_amount->setInputEnabled(true, InputMode::Decimal);
    m_amount->writeText(sharpenDefaultAmount); // runs the amount's handler first
    // The amount is read back from its box rather than taken from the default, so the fragment
    // matches what the box holds.
    m_fragment->writeText(recipes::sharpenChecked().apply({m_amount->text()}));
}

DenoiseGroup::DenoiseGroup(QCheckBox* check, TextBox* fragment, QPushButton* addButton,
                           QObject* parent)
    : QObject(parent), m_fragment(fragment), m_add(addButton)
{
    connect(check, &QCheckBox::clicked, this, &DenoiseGroup::switchTo);
    // Each press appends to the fragment's current text, so presses accumulate.
    connect(addButton, &QPushButton::clicked, this,
            [this] { m_fragment->writeText(addDenoise(m_fragment->text())); });
}

void DenoiseGroup::switchTo(bool on)
{
    if (on)
        m_fragment->setBackground(Qt::white);
    else
        m_fragment->setButtonFaceBackground();
    m_add->setEnabled(on);
    // Switching on always writes the base fragment, so additions from earlier presses are dropped.
    m_fragment->writeText(on ? denoiseFragment() : QString());
}

FlipGroup::FlipGroup(QCheckBox* check, TextBox* fragment, QObject* parent) : QObject(parent)
{
    // Only the captured fragment pointer is used; the group stores nothing.
    connect(check, &QCheckBox::clicked, this,
            [fragment](bool on) { fragment->writeText(on ? flipFragment() : QString()); });
}

SubtitleGroup::SubtitleGroup(const Services& services, QCheckBox* check, QList<Row> rows,
                             FragmentOf fragmentOf, QObject* parent)
    : QObject(parent), m_rows(std::move(rows)), m_fragmentOf(fragmentOf), m_fragments(m_rows.size())
{
    connect(check, &QCheckBox::clicked, this, &SubtitleGroup::switchTo);
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        FileRequest request;
        request.filter = row.filter;
        // Pickers are pushed in row order, so m_pickers[i] belongs to row i, as the picker
        // lambda's index assumes.
        m_pickers.push_back(std::make_unique<FilePicker>(services, request));
        // clang-format off
        connect(row.path,   &TextBox::changed,          this,     [this, i](const QString& path) { m_fragments[i] = m_fragmentOf(path); });
        // A dropped file is written into the row's path box, whose change handler then remakes
        // that row's fragment.
        connect(row.drop,   &DropTarget::fileReceived,  row.path, &TextBox::writeText);
        connect(row.picker, &QPushButton::clicked,      this,     [this, i] { m_pickers[i]->chooseInto(m_rows[i].path); });
        // clang-format on
    }
}

void SubtitleGroup::switchTo(bool on)
{
    for (const Row& row : std::as_const(m_rows)) {
        row.path->setInputEnabled(on, InputMode::Normal);
        row.picker->setEnabled(on);
        row.drop->setAcceptsFiles(on);
    }
    // Switching off empties the fragments but leaves the paths in their boxes, so switching on
    // again makes each fragment anew from the path its box still holds.
    for (int i = 0; i < m_rows.size(); ++i)
        m_fragments[i] = on ? m_fragmentOf(m_rows[i].path->text()) : QString();
}

} // namespace morvane
