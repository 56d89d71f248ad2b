#pragma once

#include <QObject>

class QLabel;
class QTabWidget;

namespace morvane {

class BackdropLabel;

// Loads the help and about pictures when their page comes up and lets them go when another page
// does, so that only the page on show holds any.
class PageSwitch : public QObject
{
    Q_OBJECT

public:
    // Follows the tab control's page changes from now on; the page showing now is applied at once.
    PageSwitch(QTabWidget* tabs, QLabel* helpPicture, QLabel* helpAnimation,
               BackdropLabel* aboutLabel);

    // What showing the page with this caption does; a caption of no known page does nothing.
    void pageShown(const QString& caption);

private:
    void clearPictureBoxes();

    QLabel* m_helpPicture;
    QLabel* m_helpAnimation;
    BackdropLabel* m_aboutLabel;
};

} // namespace morvane
