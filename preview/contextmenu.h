#pragma once

#include <QList>
#include <QRasterWindow>
#include <QString>
#include <QStringList>

namespace morvane::preview {

// The picture window's right-click menu. Like the picture window, it is a plain window painted by
// hand, not a widget: a small popup with a column of items, some with a check mark, chosen by a
// click or by the arrow keys and Enter; Esc, or the focus going elsewhere, closes it.
class ContextMenu : public QRasterWindow
{
    Q_OBJECT

public:
    struct Item
    {
        QString text;
        bool checkable = false;
        bool checked = false;
    };

    ContextMenu();

    // Shows `items` with their top-left corner at `globalPos`.
    void popUp(const QList<Item>& items, QPoint globalPos);
    QList<Item> items() const { return m_items; }
    // Where item `index` lies in the menu, for a click.
    QRect itemRect(int index) const;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void choose(int index);
    int itemAt(QPoint at) const;

    QList<Item> m_items;
    int m_current = 0;
};

} // namespace morvane::preview
