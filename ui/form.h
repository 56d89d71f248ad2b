#pragma once

#include "ui/widgets/textbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// Small builders for the form's absolutely placed controls: each control keeps the name the form
// gives it as its objectName, so tests and Designer find it by that name.
namespace morvane::form {

// A font of the form, with an installed CJK font behind it so Chinese never shows as boxes where
// the named Windows font is missing.
QFont font(const QString& family, int pixelSize, bool bold = false);
QFont songFont(int pixelSize, bool bold = false); // "宋体" (SimSun)

template <class W> W* place(W* widget, const QString& name, int x, int y, int w, int h)
{
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, int x, int y, int w,
              int h);
QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w,
                 int h);
QCheckBox* check(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w,
                 int h);
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int x, int y,
                    int w, int h, bool enabled = true);
// An editable list takes typed text as typed (TypedComboBox).
QComboBox* list(QWidget* parent, const QString& name, const QStringList& items, bool editable,
                int x, int y, int w, int h);

// An option-group input: centred, disabled (button face, read-only) with its initial text.
TextBox* input(QWidget* parent, const QString& name, const QString& text, int x, int y, int w,
               int h);
// A fragment box: centred, white, read-only at all times.
TextBox* fragmentBox(QWidget* parent, const QString& name, int x, int y, int w, int h);
// A path box: left-aligned, disabled until its group is switched on.
TextBox* pathBox(QWidget* parent, const QString& name, int x, int y, int w, int h);
// A calculator box: centred, white, with its mode.
TextBox* numberBox(QWidget* parent, const QString& name, const QString& text, InputMode mode, int x,
                   int y, int w, int h);

} // namespace morvane::form
