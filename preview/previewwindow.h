#pragma once

#include "preview/contextmenu.h"
#include "preview/frameexport.h"
#include "preview/frameimage.h"
#include "preview/pixelprobe.h"
#include "preview/zoom.h"

#include <QBackingStore>
#include <QImage>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>

namespace morvane::preview {

// What a key in the picture window asks for, besides playing and pausing.
enum class Move { FrameBack, FrameOn, SecondBack, SecondOn, First, Last };

// The top-level window the pictures play in, the picture above a position slider across the
// whole clip. It paints through its own backing store so that, with the picture at its own size,
// each frame goes straight from AviSynth's memory into the window's, turned upright on the way:
// one copy a frame. Larger or smaller, the picture is scaled and keeps its shape, with black
// bars beside it. Keys and the slider only say what the user asks for; the player decides.
// The user zooms (zoom.h), reads the clip's own values under the mouse (pixelprobe.h), and
// takes the frame shown out to the clipboard or a PNG file (frameexport.h).
class PreviewWindow : public QWindow
{
    Q_OBJECT

public:
    PreviewWindow(const QString& title, QSize pictureSize, int frames);

    // Shows `frame`, clip frame `number`, whose pixels the caller keeps valid until the next
    // call; an empty frame lets go of them. `due` marks a frame shown as playing reaches it;
    // those are painted at the window system's next update and counted then. Any other frame is
    // painted before this returns, when the window is on screen.
    // `native` is the same frame in the clip's own format, for the values under the mouse.
    void setFrame(const BottomUpFrame& frame, int number, bool due, const NativeFrame& native = {});
    qint64 duePicturesShown() const { return m_duePicturesShown; }
    // The number of the frame last painted, -1 before the first.
    int paintedFrame() const { return m_paintedNumber; }
    // When that frame's picture was handed to the window system, in microseconds of
    // std::chrono::steady_clock; 0 before the first.
    qint64 paintedAtMicros() const { return m_paintedAt; }
    // The slider moved to `frame` as a drag moves it.
    void slideTo(int frame);
    // `frame` is asked for and being made: if it has not come in half a second, the window says
    // so over the last picture. -1, or the next frame set, takes the notice away.
    void setWaitingFor(int frame);
    // What the window says over the picture, empty when nothing.
    QString notice() const { return m_notice; }
    // Keeps a copy of the picture on screen and shows that, so that the frame's memory can go
    // with the script that made it while the window goes on showing it.
    void keepPicture();
    // The clip shown from now on: its frame count for the slider; a new picture size makes the
    // window the size a new window would have.
    void setClip(QSize pictureSize, int frames);
    // The other clip of the same script in this one's place: the window keeps its size and zoom,
    // so that the picture stays where the eye is, at the scale the user chose.
    void swapClip(QSize pictureSize, int frames);
    // Why the script could not be reloaded, shown over the picture; `origin`, when not empty, on
    // a line of its own below, says where in the form that line came from. Empty takes it away.
    void setError(const QString& message, const QString& origin = {});
    QString error() const { return m_error; }
    QString errorOrigin() const { return m_origin; }
    // Where the error and its origin are painted, empty when they are not.
    QRect errorArea() const { return m_errorBox; }
    QRect originArea() const { return m_originBox; }
    // The menu's check mark for following the script.
    void setFollowing(bool on) { m_following = on; }
    // A word to the user over the picture, such as why a key did nothing; it goes after a few
    // seconds, or at once for an empty one.
    void setNote(const QString& note);
    QString note() const { return m_note; }
    ContextMenu& contextMenu() { return m_menu; }
    Zoom zoom() const { return m_view.zoom(); }
    // When the zoom was last changed, on paintedAtMicros()'s clock; 0 before the first change.
    qint64 zoomedAtMicros() const { return m_zoomedAt; }
    // Where the picture lies in the window now, part of it perhaps outside.
    QRect picturePlaced() const;
    // The clip's coordinate and value under the mouse as the window writes them; empty while the
    // mouse is off the picture.
    QString readout() const;
    FrameExport& frameExport() { return m_export; }
    // That point of the window as last painted, the slider's strip included; none outside it or
    // before the first paint.
    std::optional<QRgb> shownPixel(QPoint at);
    // The whole window as last painted, a copy; null before the first paint.
    QImage shownImage();

    static constexpr int sliderHeight = 20;

signals:
    // The user closed the window; it is hidden, kept for showing again.
    void closedByUser();
    void playPausePressed();
    // `repeated`: the key is held down and this is one of its repeats.
    void movePressed(Move move, bool repeated);
    // The slider was clicked or dragged to `frame`; a drag says so at every frame it passes.
    void slid(int frame);
    // F5, or the menu's reload.
    void reloadPressed();
    // The menu's following item: `on` is what the user switched it to.
    void followingChosen(bool on);
    // A click on the error, or Enter while it shows.
    void errorChosen();
    // A click on the line saying where the error came from.
    void originChosen();
    // Tab, or the menu's item: the result or the source alone in place of the other.
    void sourceSwitchPressed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void render();
    void prepareNextPicture();
    bool paintDirectly(QPaintDevice* device);
    void paintScaled(QPaintDevice* device);
    void paintSlider(QPaintDevice* device, int knob);
    void paintNotice(QPaintDevice* device);
    void paintError(QPaintDevice* device);
    void paintNote(QPaintDevice* device);
    void menuChosen(int index);
    void popUpMenu(QPoint at);
    void applyZoom(Zoom zoom, QPoint anchor);
    bool zoomKeyPressed(QKeyEvent* event);
    bool hoverAt(QPoint at);
    QImage framePicture() const;
    void copyFrame();
    void saveFrame();
    void paintReadout(QPaintDevice* device);
    void showNotice();
    QRect pictureArea() const;
    QRect sliderArea() const;
    int knobX(int frame) const;
    int frameAt(int x) const;

    QBackingStore m_backingStore;
    QTimer m_prepareTimer;
    QTimer m_noticeTimer;
    int m_waitingFor = -1;
    QString m_notice;
    BottomUpFrame m_frame;
    int m_number = -1;
    int m_frames = 1;
    QImage m_scaledSource; // the frame upright, made only when the window is not its size
    bool m_scaledSourceStale = true;
    bool m_dueUnpainted = false;
    qint64 m_duePicturesShown = 0;
    int m_paintedNumber = -1;
    qint64 m_paintedAt = 0;
    int m_knobPainted = -1; // where the slider's knob is on screen; -1: the slider needs painting
    bool m_dragging = false;
    int m_slidTo = -1; // the frame the last slider move asked for
    QSize m_pictureSize;
    QByteArray m_kept; // keepPicture()'s copy, bottom-up as AviSynth's frames are
    QString m_error;
    QString m_origin;
    QRect m_errorBox;
    QRect m_originBox;
    bool m_following = true;
    ContextMenu m_menu;
    QString m_note;
    QTimer m_noteTimer;
    QList<std::function<void()>> m_menuActions; // what each item of the menu shown does
    ZoomView m_view;
    NativeFrame m_native;
    std::optional<QPoint> m_mouseAt; // over the picture area, for the readout
    std::optional<QPoint> m_panFrom; // a drag of the picture is under way, from there
    QString m_scriptName;
    FrameExport m_export;
    qint64 m_zoomedAt = 0;
};

} // namespace morvane::preview
