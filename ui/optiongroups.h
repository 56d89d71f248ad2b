#pragma once

#include "core/fragments.h"
#include "ui/filepicker.h"
#include "ui/widgets/textbox.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

class QCheckBox;
class QPushButton;

namespace morvane {

class DropTarget;
struct Services;

// A filter switched on by a check box whose fragment box shows the recipe applied to its inputs:
// crop, resize, borders, Tweak and Levels. Unchecked: inputs disabled, fragment empty.
class FilterGroup : public QObject
{
    Q_OBJECT

public:
    FilterGroup(QCheckBox* check, QList<TextBox*> inputs, TextBox* fragment, const Recipe& recipe,
                InputMode kind, QObject* parent);

private:
    void switchTo(bool on);
    void rebuild();

    QList<TextBox*> m_inputs;
    TextBox* m_fragment;
    const Recipe& m_recipe;
    InputMode m_kind;
};

// Switching sharpen on writes "0.2" into the amount, whose own handler writes " Sharpen(0.2)";
// the switch then writes "Sharpen(0.2)" after it. Later changes give the leading-blank form.
class SharpenGroup : public QObject
{
    Q_OBJECT

public:
    SharpenGroup(QCheckBox* check, TextBox* amount, TextBox* fragment, QObject* parent);

private:
    void switchTo(bool on);

    TextBox* m_amount;
    TextBox* m_fragment;
};

// Denoise has no inputs: its check box colours the fragment box itself and enables the button
// that appends one more ".undot()" per press.
class DenoiseGroup : public QObject
{
    Q_OBJECT

public:
    DenoiseGroup(QCheckBox* check, TextBox* fragment, QPushButton* addButton, QObject* parent);

private:
    void switchTo(bool on);

    TextBox* m_fragment;
    QPushButton* m_add;
};

class FlipGroup : public QObject
{
    Q_OBJECT

public:
    FlipGroup(QCheckBox* check, TextBox* fragment, QObject* parent);
};

// A subtitle group: rows of path box, picker button and drop target. Each row's fragment is kept
// here rather than shown in a box of its own; generating reads it from here.
class SubtitleGroup : public QObject
{
    Q_OBJECT

public:
    struct Row
    {
        TextBox* path;
        QPushButton* picker;
        DropTarget* drop;
        QString filter; // the picker's file types: "description|pattern;pattern"
    };
    using FragmentOf = QString (*)(const QString& path);

    SubtitleGroup(const Services& services, QCheckBox* check, QList<Row> rows,
                  FragmentOf fragmentOf, QObject* parent);

    // The row's fragment for the script; empty while the group is switched off.
    const QString& fragment(int row) const { return m_fragments[row]; }

private:
    void switchTo(bool on);

    QList<Row> m_rows;
    FragmentOf m_fragmentOf;
    QStringList m_fragments;
    std::vector<std::unique_ptr<FilePicker>> m_pickers;
};

} // namespace morvane
