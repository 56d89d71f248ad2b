/*
 * Keeps the help and about pictures loaded only while their page is shown, and clears them on the
 * other captioned pages. The constructor listens for tab changes and also handles the current tab
 * once, since currentChanged fires only on a change. The object is parented to the tab widget, so
 * it is deleted with it.
 */
#include "ui/pageswitch.h"

#include "ui/widgets/backdroplabel.h"

#include <QTabWidget>

namespace morvane {

PageSwitch::PageSwitch(QTabWidget* tabs, QLabel* helpPicture, QLabel* helpAnimation,
                       BackdropLabel* aboutLabel)
    : QObject(tabs), m_helpPicture(helpPicture), m_helpAnimation(helpAnimation),
      m_aboutLabel(aboutLabel)
{
    connect(tabs, &QTabWidget::currentChanged, this,
            [this, tabs](int index) { pageShown(tabs->tabText(index)); });
    pageShown(tabs->tabText(tabs->currentIndex()));
}

void PageSwitch::pageShown(const QString& caption)
{
    // The captions are matched whole, spaces included.
    if (caption == QStringLiteral(" 帮助 ")) {
        // The animation shows as a still: its first frame.
        m_helpPicture->setPixmap(QPixmap(QStringLiteral(":/pictures/help.jpg")));
        m_helpAnimation->setPixmap(QPixmap(QStringLiteral(":/pictures/help.gif")));
        m_aboutLabel->clearBackdrop();
    }
    if (caption == QStringLiteral(" 关于 ")) {
        m_aboutLabel->setBackdrop(QPixmap(QStringLiteral(":/pictures/about.jpg")));
        clearPictureBoxes();
    }
    // A caption outside these five leaves every picture as it was.
    if (caption == QStringLiteral(" 主要 ") || caption == QStringLiteral(" 滤镜 ") ||
        caption == QStringLiteral(" 其他 ")) {
        clearPictureBoxes();
        m_aboutLabel->clearBackdrop();
    }
}

void PageSwitch::clearPictureBoxes()
{
    m_helpPicture->clear();
    m_helpAnimation->clear();
}

} // namespace morvane
