#pragma once

#include <QLabel>

namespace morvane {

// A picture box: its pixmap at its own size, repeated from the top-left corner of the box to fill
// it, and cut where the box ends. A smaller picture shows several times, a bigger one only in part.
class TiledPicture : public QLabel
{
    Q_OBJECT

public:
    TiledPicture(const QString& objectName, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace morvane
