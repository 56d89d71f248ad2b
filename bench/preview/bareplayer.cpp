// The benchmark's yardstick: paints frames of a given size from memory into a window at a given
// rate, with nothing else to do, timed like the preview's player (frames due on one time line,
// late ones skipped). Usage: bareplayer WIDTH HEIGHT FPS SECONDS. Prints "shown N due M" at the
// end; the benchmark reads the process's CPU time from outside, as it does the preview's.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class BareWindow : public QRasterWindow
{
public:
    BareWindow(int width, int height, int fps) : m_fps(fps)
    {
        // As many distinct pictures as a second holds, so no paint repeats the last one.
        for (int n = 0; n < fps; ++n) {
            QImage picture(width, height, QImage::Format_RGB32);
            picture.fill(qRgb(n * 9 % 256, 128, 255 - n * 9 % 256));
            m_pictures.push_back(picture);
        }
        resize(width, height);
        // At the screen's right edge, beside the preview's window (top left), which plays at the
        // same time: the X server skips copying what no one can see.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            setPosition(screen->geometry().right() + 1 - width, 0);
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_clock.start();
        tick();
    }

    qint64 shown() const { return m_shown; }
    qint64 due() const { return m_due; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_pictures[static_cast<size_t>(m_frame % m_fps)]);
        if (m_unpainted)
            ++m_shown;
        m_unpainted = false;
    }

private:
    void tick()
    {
        const qint64 due = m_clock.nsecsElapsed() * m_fps / 1000000000;
        if (due > m_frame) {
            m_due += due - m_frame;
            m_frame = due;
            m_unpainted = true;
            update();
        }
        const qint64 next = (m_frame + 1) * 1000000000 / m_fps - m_clock.nsecsElapsed();
        m_timer.start(static_cast<int>(next > 0 ? (next + 999999) / 1000000 : 0));
    }

    std::vector<QImage> m_pictures;
    QElapsedTimer m_clock;
    QTimer m_timer;
    int m_fps;
    qint64 m_frame = 0;
    qint64 m_due = 0;
    qint64 m_shown = 0;
    bool m_unpainted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: bareplayer WIDTH HEIGHT FPS SECONDS\n");
        return 2;
    }
    BareWindow window(args[1].toInt(), args[2].toInt(), std::max(1, args[3].toInt()));
    window.show();
    window.start();
    QTimer::singleShot(args[4].toInt() * 1000, &app, &QGuiApplication::quit);
    const int code = QGuiApplication::exec();
    std::printf("shown %lld due %lld\n", static_cast<long long>(window.shown()),
                static_cast<long long>(window.due()));
    return code;
}
