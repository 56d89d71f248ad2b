#pragma once

#include <QLabel>

namespace morvane {

// A label whose background can be a picture, repeated to fill it, and which tells of double-clicks.
class BackdropLabel : public QLabel
{
    Q_OBJECT

public:
    explicit BackdropLabel(const QString& text, QWidget* parent = nullptr);

    void setBackdrop(const QPixmap& picture);
    // Back to the plain page colour; the picture is let go.
    void clearBackdrop();
    bool hasBackdrop() const;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace morvane
