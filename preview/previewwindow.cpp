#include "preview/previewwindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace morvane::preview {

namespace {

// The slider's track keeps this far from the window's sides, so that the knob fits at either end.
constexpr int trackMargin = 8;
constexpr int knobWidth = 8;
// A frame that comes sooner is not worth a word.
constexpr int noticeAfterMs = 500;
// Long enough to read a sentence, short enough not to stand over the picture.
constexpr int noteShownMs = 4000;

// What the window says at the picture's foot (a reload's error, a note): its font set on
// `painter`, the text's column, and a box over the picture's foot, as high as its text needs.
struct FootText
{
    static constexpr int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    QRect area;
    QRect text;

    QRect box(int height) const
    {
        return QRect(area.left(), std::max(area.top(), area.bottom() - height), area.width(),
                     height);
    }
};

FootText footText(QPainter& painter, QRect picture)
{
    const QRect area = picture.adjusted(8, 8, -8, -8);
    QFont font = painter.font();
    font.setPixelSize(std::clamp(area.height() / 22, 12, 20));
    painter.setFont(font);
    return {area, area.adjusted(10, 0, -10, 0)};
}

} // namespace

namespace {

// At the picture's own size, unless the screen has no room for it: then smaller, its shape kept.
// A tenth of the screen is left for the window's frame and the desktop's panels.
QSize fittingSize(QSize picture)
{
    QSize size = picture;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room =
            screen->availableGeometry().size() * 9 / 10 - QSize(0, PreviewWindow::sliderHeight);
        if (size.width() > room.width() || size.height() > room.height())
            size.scale(room, Qt::KeepAspectRatio);
    }
    return size.expandedTo(QSize(16, 16)) + QSize(0, PreviewWindow::sliderHeight);
}

} // namespace

PreviewWindow::PreviewWindow(const QString& title, QSize pictureSize, int frames)
    : m_backingStore(this), m_frames(std::max(frames, 1)), m_pictureSize(pictureSize),
      m_scriptName(title)
{
    setSurfaceType(QSurface::RasterSurface);
    setTitle(title);
    setMinimumSize(QSize(2 * trackMargin + knobWidth, sliderHeight + 1));
    resize(fittingSize(pictureSize));
    // A moment after a picture is handed over, not at once: a key's answer and the next
    // question about it come first.
    m_prepareTimer.setSingleShot(true);
    m_prepareTimer.setInterval(2);
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(noticeAfterMs);
    m_noteTimer.setSingleShot(true);
    m_noteTimer.setInterval(noteShownMs);
    connect(&m_noteTimer, &QTimer::timeout, this, [this] { setNote({}); });
    // clang-format off
    connect(&m_prepareTimer, &QTimer::timeout,      this, &PreviewWindow::prepareNextPicture);
    connect(&m_noticeTimer,  &QTimer::timeout,      this, &PreviewWindow::showNotice);
    connect(&m_menu,         &ContextMenu::chosen,  this, &PreviewWindow::menuChosen);
    connect(&m_export,       &FrameExport::saved,   this, [this](const QString& path) {
        setNote(QStringLiteral("已保存：%1").arg(QDir::toNativeSeparators(path)));
    });
    connect(&m_export,       &FrameExport::failed,  this, &PreviewWindow::setNote);
    // clang-format on
}

void PreviewWindow::keepPicture()
{
    if (!m_frame.isValid() || m_frame.data == reinterpret_cast<const uchar*>(m_kept.constData()))
        return;
    const int rowBytes = m_frame.width * 4;
    QByteArray copy(static_cast<qsizetype>(rowBytes) * m_frame.height, Qt::Uninitialized);
    for (int y = 0; y < m_frame.height; ++y)
        std::memcpy(copy.data() + static_cast<qsizetype>(m_frame.height - 1 - y) * rowBytes,
                    m_frame.row(y), rowBytes);
    m_kept = std::move(copy);
    m_frame = {reinterpret_cast<const uchar*>(m_kept.constData()), m_frame.width, m_frame.height,
               rowBytes};
    m_native = {}; // its memory goes with the script; the readout keeps to the coordinates
}

void PreviewWindow::setClip(QSize pictureSize, int frames)
{
    const bool resized = pictureSize != m_pictureSize;
    swapClip(pictureSize, frames);
    if (resized)
        resize(fittingSize(pictureSize));
}

void PreviewWindow::swapClip(QSize pictureSize, int frames)
{
    m_frames = std::max(frames, 1);
    m_knobPainted = -1;
    m_pictureSize = pictureSize;
}

void PreviewWindow::setError(const QString& message, const QString& origin)
{
    m_error = message;
    m_origin = message.isEmpty() ? QString() : origin;
    if (m_error.isEmpty()) {
        m_errorBox = {};
        m_originBox = {};
    }
    m_knobPainted = -1;
    render();
}

void PreviewWindow::menuChosen(int index)
{
    if (index >= 0 && index < m_menuActions.size())
        m_menuActions[index]();
}

void PreviewWindow::popUpMenu(QPoint at)
{
    QList<ContextMenu::Item> items = {{QStringLiteral("脚本改变后自动重新载入"), true, m_following},
                                      {QStringLiteral("重新载入 (F5)")}};
    m_menuActions = {[this] { emit followingChosen(!m_following); },
                     [this] { emit reloadPressed(); }};
    items.append({QStringLiteral("切换结果与源视频 (Tab)")});
    m_menuActions.append([this] { emit sourceSwitchPressed(); });
    const QPoint centre = pictureArea().center();
    for (const Zoom zoom : allZooms()) {
        items.append({zoomMenuText(zoom), true, m_view.zoom() == zoom});
        m_menuActions.append([this, zoom, centre] { applyZoom(zoom, centre); });
    }
    items.append({QStringLiteral("复制当前帧 (%1)")
                      .arg(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText))});
    m_menuActions.append([this] { copyFrame(); });
    items.append({QStringLiteral("保存当前帧为 PNG… (%1)")
                      .arg(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText))});
    m_menuActions.append([this] { saveFrame(); });
    m_menu.popUp(items, mapToGlobal(at));
}

void PreviewWindow::setNote(const QString& note)
{
    // Nothing to take away: a switch clears the note on its way to the picture it paints.
    if (note.isEmpty() && m_note.isEmpty())
        return;
    m_note = note;
    if (note.isEmpty())
        m_noteTimer.stop();
    else
        m_noteTimer.start();
    m_knobPainted = -1;
    render();
}

void PreviewWindow::setWaitingFor(int frame)
{
    m_waitingFor = frame;
    if (frame < 0) {
        m_noticeTimer.stop();
        if (!m_notice.isEmpty()) {
            m_notice.clear();
            m_knobPainted = -1;
            render();
        }
        return;
    }
    // A notice already up goes on counting for the frame asked for now.
    if (m_notice.isEmpty())
        m_noticeTimer.start();
    else
        showNotice();
}

void PreviewWindow::showNotice()
{
    if (m_waitingFor < 0)
        return;
    m_notice = QStringLiteral("正在生成第 %1 帧…").arg(m_waitingFor);
    render();
}

void PreviewWindow::setFrame(const BottomUpFrame& frame, int number, bool due,
                             const NativeFrame& native)
{
    m_frame = frame;
    m_native = native;
    if (frame.data != reinterpret_cast<const uchar*>(m_kept.constData()))
        m_kept.clear();
    m_number = number;
    m_scaledSourceStale = true;
    m_waitingFor = -1;
    m_noticeTimer.stop();
    m_notice.clear();
    m_dueUnpainted = due;
    if (!frame.isValid())
        return;
    // A frame asked for (a step, a jump, the slider) is painted now: the window system's next
    // update comes several milliseconds later, as long again as a small frame takes to make.
    // Frames that playing reaches wait for it, as any window's repaints do.
    if (due)
        requestUpdate();
    else
        render();
}

void PreviewWindow::slideTo(int frame)
{
    m_slidTo = std::clamp(frame, 0, m_frames - 1);
    emit slid(m_slidTo);
}

std::optional<QRgb> PreviewWindow::shownPixel(QPoint at)
{
    // The backing store keeps what was last painted between paints too.
    QPaintDevice* device = m_backingStore.paintDevice();
    if (m_paintedNumber < 0 || !device || device->devType() != QInternal::Image ||
        !QRect(QPoint(), size()).contains(at))
        return std::nullopt;
    const auto* image = static_cast<const QImage*>(device);
    if (!image->valid(at))
        return std::nullopt;
    return image->pixel(at);
}

QImage PreviewWindow::shownImage()
{
    QPaintDevice* device = m_backingStore.paintDevice();
    if (m_paintedNumber < 0 || !device || device->devType() != QInternal::Image)
        return {};
    const auto* image = static_cast<const QImage*>(device);
    return image->copy(QRect(QPoint(), size())).convertToFormat(QImage::Format_RGB32);
}

bool PreviewWindow::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest)
        render();
    if (event->type() == QEvent::Leave && m_mouseAt) {
        m_mouseAt.reset();
        render();
    }
    return QWindow::event(event);
}

// A closed window would lose its platform window; the script it shows stays open, so the
// window only hides, to come back as it was.
void PreviewWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
    emit closedByUser();
}

void PreviewWindow::exposeEvent(QExposeEvent*)
{
    m_knobPainted = -1;
    render();
}

void PreviewWindow::resizeEvent(QResizeEvent*)
{
    m_backingStore.resize(size());
    m_knobPainted = -1;
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool repeated = event->isAutoRepeat();
    if (zoomKeyPressed(event))
        return;
    if (event->matches(QKeySequence::Copy)) {
        if (!repeated)
            copyFrame();
        return;
    }
    if (event->matches(QKeySequence::Save)) {
        if (!repeated)
            saveFrame();
        return;
    }
    switch (event->key()) {
    case Qt::Key_F5:
        if (!repeated)
            emit reloadPressed();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_error.isEmpty() && !repeated)
            emit errorChosen();
        return;
    case Qt::Key_Tab:
        // Held down, it would flicker between the two.
        if (!repeated)
            emit sourceSwitchPressed();
        return;
    case Qt::Key_Space:
        // Held down, it plays or pauses once, not on and off with every repeat.
        if (!repeated)
            emit playPausePressed();
        return;
    case Qt::Key_Left:
        emit movePressed(shift ? Move::SecondBack : Move::FrameBack, repeated);
        return;
    case Qt::Key_Right:
        emit movePressed(shift ? Move::SecondOn : Move::FrameOn, repeated);
        return;
    case Qt::Key_Home:
        emit movePressed(Move::First, repeated);
        return;
    case Qt::Key_End:
        emit movePressed(Move::Last, repeated);
        return;
    default:
        QWindow::keyPressEvent(event);
    }
}

void PreviewWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        popUpMenu(at);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_originBox.contains(at)) {
        emit originChosen();
        return;
    }
    if (m_errorBox.contains(at)) {
        emit errorChosen();
        return;
    }
    if (pictureArea().contains(at) &&
        m_view.draggable(QSize(m_frame.width, m_frame.height), pictureArea())) {
        m_panFrom = at;
        return;
    }
    if (!sliderArea().contains(at))
        return;
    m_dragging = true;
    slideTo(frameAt(event->position().toPoint().x()));
}

void PreviewWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_panFrom) {
        m_view.drag(at - *std::exchange(m_panFrom, at), QSize(m_frame.width, m_frame.height),
                    pictureArea());
        m_mouseAt = at;
        render();
        return;
    }
    if (hoverAt(at))
        render();
    if (!m_dragging)
        return;
    // A drag across a long clip passes many frames a pixel: only the frame under the mouse asks.
    const int frame = frameAt(event->position().toPoint().x());
    if (frame != m_slidTo)
        slideTo(frame);
}

void PreviewWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_panFrom.reset();
    }
}

void PreviewWindow::wheelEvent(QWheelEvent* event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier) || event->angleDelta().y() == 0) {
        QWindow::wheelEvent(event);
        return;
    }
    const QSize picture(m_frame.width, m_frame.height);
    const std::optional<Zoom> zoom =
        zoomStep(m_view.scale(picture, pictureArea()), event->angleDelta().y() > 0);
    if (zoom)
        applyZoom(*zoom, event->position().toPoint());
}

QRect PreviewWindow::pictureArea() const
{
    return QRect(0, 0, width(), std::max(height() - sliderHeight, 0));
}

QRect PreviewWindow::sliderArea() const
{
    return QRect(0, pictureArea().bottom() + 1, width(), sliderHeight);
}

int PreviewWindow::knobX(int frame) const
{
    const int track = std::max(width() - 2 * trackMargin, 1);
    if (m_frames <= 1)
        return trackMargin;
    return trackMargin +
           static_cast<int>(static_cast<qint64>(std::max(frame, 0)) * track / (m_frames - 1));
}

int PreviewWindow::frameAt(int x) const
{
    const int track = std::max(width() - 2 * trackMargin, 1);
    const qint64 along = std::clamp(x - trackMargin, 0, track);
    // To the nearest frame, so that both ends of the track are reached.
    return static_cast<int>((along * (m_frames - 1) + track / 2) / track);
}

void PreviewWindow::render()
{
    if (!isExposed() || (!m_frame.isValid() && m_error.isEmpty()))
        return;
    const QRect picture = pictureArea();
    const int knob = knobX(m_number);
    // The slider is painted only when its knob moves: most frames move it by less than a pixel.
    const bool sliderToo = knob != m_knobPainted;
    m_prepareTimer.stop();
    // The picture is painted and handed over by itself, the slider's strip after it: the picture
    // is what was asked for. Painted together, the strip's drawing came first, and handed over
    // as one region, a scrub's frame reached the window system later (alternating runs at
    // 640x480: 0.70-0.72 ms as one region, 0.60-0.66 handed over apart, 0.56-0.61 painted apart
    // too). The strip's paint does not wait for the server to have read the picture: the two do
    // not overlap.
    if (!picture.isEmpty()) {
        m_backingStore.beginPaint(picture);
        QPaintDevice* device = m_backingStore.paintDevice();
        if (!m_frame.isValid())
            QPainter(device).fillRect(picture, Qt::black);
        else if (!paintDirectly(device))
            paintScaled(device);
        if (!m_notice.isEmpty())
            paintNotice(device);
        if (!m_error.isEmpty())
            paintError(device);
        if (m_mouseAt)
            paintReadout(device);
        if (!m_note.isEmpty())
            paintNote(device);
        m_backingStore.endPaint();
        m_backingStore.flush(picture);
    }
    m_paintedAt = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
    if (sliderToo) {
        m_backingStore.beginPaint(sliderArea());
        paintSlider(m_backingStore.paintDevice(), knob);
        m_backingStore.endPaint();
        m_backingStore.flush(sliderArea());
    }
    m_knobPainted = knob;
    m_paintedNumber = m_number;
    // Playing, the next frame's own paint waits as it always has: ahead of time, the wait would
    // be one more wake-up a frame.
    if (m_dueUnpainted)
        ++m_duePicturesShown;
    else
        m_prepareTimer.start();
    m_dueUnpainted = false;
}

// Where the window system reads the picture from memory it shares with us (X11's shared memory),
// the next paint first waits for it to have read the last one: a round trip to the server. Made
// while nothing else is waiting, that wait costs the next step or jump nothing. It covers the
// whole window, so that no part handed over since, such as the slider, is still waited for.
// Elsewhere an empty paint costs next to nothing.
void PreviewWindow::prepareNextPicture()
{
    if (!isExposed())
        return;
    m_backingStore.beginPaint(QRegion(QRect(QPoint(), size())));
    m_backingStore.endPaint();
}

// On a backing store that is a 32-bit image (as it is wherever the windowing system draws from
// memory), the picture's pixels are written straight in: at its own size one copy of AviSynth's
// rows, zoomed one pass that picks each screen pixel's. Elsewhere a painter draws it.
bool PreviewWindow::paintDirectly(QPaintDevice* device)
{
    if (device->devType() != QInternal::Image)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    const QRect area = pictureArea();
    const QSize size(m_frame.width, m_frame.height);
    const QRect target = m_view.placed(size, area);
    const QRect shown = target & area;
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0 || shown.isEmpty() || image->width() <= area.right() ||
        image->height() <= area.bottom())
        return false;
    if (shown != area) {
        QPainter painter(image);
        painter.setClipRegion(QRegion(area).subtracted(shown));
        painter.fillRect(area, Qt::black);
    }
    if (target.size() != size) {
        copyScaledRgb32(m_frame, target, area, image->bits(), image->bytesPerLine());
        return true;
    }
    // At 1:1 the part in sight, a picture larger than the window dragged about included, is a
    // rectangle of AviSynth's rows: still one copy.
    const QPoint from = shown.topLeft() - target.topLeft();
    const BottomUpFrame part{
        m_frame.data +
            static_cast<qsizetype>(m_frame.height - from.y() - shown.height()) * m_frame.pitch +
            static_cast<qsizetype>(from.x()) * 4,
        shown.width(), shown.height(), m_frame.pitch};
    copyUprightRgb32(part, image->bits() + shown.y() * image->bytesPerLine() + shown.x() * 4,
                     image->bytesPerLine(), PictureReader::WindowingSystem);
    return true;
}

void PreviewWindow::paintScaled(QPaintDevice* device)
{
    // AviSynth's rows as they lie, bottom-up, drawn upside down: no upright copy of the whole
    // frame first, which cost a switch to a clip of another size as much as the scaling.
    const QImage rows(m_frame.data, m_frame.width, m_frame.height, m_frame.pitch,
                      QImage::Format_RGB32);
    QPainter painter(device);
    const QRect area = pictureArea();
    const QRect target = m_view.placed(rows.size(), area);
    painter.setClipRect(area);
    if (!target.contains(area))
        painter.fillRect(area, Qt::black);
    // Enlarged, each of the clip's pixels is a square of the screen's: no smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.translate(0, target.top() + target.bottom() + 1);
    painter.scale(1, -1);
    painter.drawImage(target, rows);
}

// Over the picture's top, so that the picture the user was looking at stays in sight.
void PreviewWindow::paintNotice(QPaintDevice* device)
{
    QPainter painter(device);
    const QRect area = pictureArea();
    QFont font = painter.font();
    font.setPixelSize(std::clamp(area.height() / 16, 12, 28));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    QRect box = metrics.boundingRect(m_notice).adjusted(-10, -6, 10, 6);
    box.moveTopLeft(area.topLeft() + QPoint(8, 8));
    painter.fillRect(box, QColor(0, 0, 0, 0xb0));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, m_notice);
}

// Below the picture's middle, over it, so that the picture it replaced stays in sight above: the
// user compares the two. Said in full, wrapped to the window's width.
void PreviewWindow::paintError(QPaintDevice* device)
{
    QPainter painter(device);
    const FootText foot = footText(painter, pictureArea());
    const QRect& text = foot.text;
    const int flags = FootText::flags;
    // The engine's lines come joined for the protocol's sake: each goes on a line of its own.
    const QString error = QString(m_error).replace(QLatin1String(" / "), QLatin1String("\n"));
    const QRect message = painter.boundingRect(text, flags, error);
    const QRect origin = m_origin.isEmpty() ? QRect() : painter.boundingRect(text, flags, m_origin);
    const QRect box =
        foot.box(message.height() + (origin.isEmpty() ? 0 : origin.height() + 6) + 12);
    painter.setClipRect(pictureArea());
    painter.fillRect(box, QColor(0x80, 0x10, 0x10, 0xd8));
    painter.setPen(Qt::white);
    const QRect messageBox(text.left(), box.top() + 6, text.width(), message.height());
    painter.drawText(messageBox, flags, error);
    m_errorBox = box;
    m_originBox = {};
    if (!origin.isEmpty()) {
        m_originBox = QRect(text.left(), messageBox.bottom() + 6, text.width(), origin.height());
        painter.setPen(QColor(0xff, 0xe0, 0x80));
        QFont underlined = painter.font();
        underlined.setUnderline(true);
        painter.setFont(underlined);
        painter.drawText(m_originBox, flags, m_origin);
    }
}

// At the picture's foot, over it, wrapped to the window's width, as a reload's error is (painted
// after it, a note is read first); the notice of a slow frame keeps the top.
void PreviewWindow::paintNote(QPaintDevice* device)
{
    QPainter painter(device);
    const FootText foot = footText(painter, pictureArea());
    const int flags = FootText::flags;
    const QRect box = foot.box(painter.boundingRect(foot.text, flags, m_note).height() + 12);
    painter.setClipRect(pictureArea());
    painter.fillRect(box, QColor(0, 0, 0, 0xc0));
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(10, 6, -10, -6), flags, m_note);
}

void PreviewWindow::paintSlider(QPaintDevice* device, int knob)
{
    QPainter painter(device);
    const QRect area = sliderArea();
    painter.fillRect(area, QColor(0x20, 0x20, 0x20));
    const int middle = area.center().y();
    const QRect track(trackMargin, middle - 2, width() - 2 * trackMargin, 4);
    painter.fillRect(track, QColor(0x60, 0x60, 0x60));
    painter.fillRect(QRect(track.topLeft(), QPoint(knob, track.bottom())),
                     QColor(0x3a, 0x8e, 0xe6));
    painter.fillRect(QRect(knob - knobWidth / 2, area.top() + 3, knobWidth, sliderHeight - 6),
                     QColor(0xe0, 0xe0, 0xe0));
}

QRect PreviewWindow::picturePlaced() const
{
    return m_view.placed(QSize(m_frame.width, m_frame.height), pictureArea());
}

void PreviewWindow::applyZoom(Zoom zoom, QPoint anchor)
{
    m_zoomedAt = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
    m_view.zoomAround(zoom, anchor, QSize(m_frame.width, m_frame.height), pictureArea());
    if (m_mouseAt)
        hoverAt(*m_mouseAt);
    render();
}

bool PreviewWindow::zoomKeyPressed(QKeyEvent* event)
{
    const QPoint centre = pictureArea().center();
    if (const std::optional<Zoom> zoom = zoomForKey(event->keyCombination())) {
        if (!event->isAutoRepeat())
            applyZoom(*zoom, centre);
        return true;
    }
    const int key = event->key();
    if (key != Qt::Key_Plus && key != Qt::Key_Equal && key != Qt::Key_Minus)
        return false;
    const double scale = m_view.scale(QSize(m_frame.width, m_frame.height), pictureArea());
    if (const std::optional<Zoom> zoom = zoomStep(scale, key != Qt::Key_Minus))
        applyZoom(*zoom, centre);
    return true;
}

// Whether the readout changes with the mouse at `at`: only then is the picture painted again.
bool PreviewWindow::hoverAt(QPoint at)
{
    const QString before = readout();
    if (pictureArea().contains(at))
        m_mouseAt = at;
    else
        m_mouseAt.reset();
    return readout() != before;
}

QString PreviewWindow::readout() const
{
    if (!m_mouseAt || !m_frame.isValid())
        return {};
    const std::optional<QPoint> clip =
        m_view.clipPoint(*m_mouseAt, QSize(m_frame.width, m_frame.height), pictureArea());
    if (!clip)
        return {};
    // Read from the frame as the script made it, held in memory: no call into the engine.
    const std::optional<PixelValue> value = readPixel(m_native, *clip);
    return value ? pixelReadout(*clip, *value)
                 : QStringLiteral("(%1, %2)").arg(clip->x()).arg(clip->y());
}

// The frame at its own size, as the window paints it at 1:1.
QImage PreviewWindow::framePicture() const
{
    QImage picture;
    readBottomUpRgb32(m_frame, &picture);
    return picture;
}

void PreviewWindow::copyFrame()
{
    const QImage picture = framePicture();
    if (picture.isNull())
        return;
    FrameExport::copyToClipboard(picture);
    setNote(QStringLiteral("已把第 %1 帧复制到剪贴板").arg(m_number));
}

void PreviewWindow::saveFrame()
{
    const QImage picture = framePicture();
    if (picture.isNull())
        return;
    const QString base = QFileInfo(m_scriptName).completeBaseName();
    m_export.askAndSave(picture, QStringLiteral("%1_第%2帧.png").arg(base).arg(m_number), this);
}

// Over the picture's top right corner, away from the notice on the left.
void PreviewWindow::paintReadout(QPaintDevice* device)
{
    const QString text = readout();
    if (text.isEmpty())
        return;
    QPainter painter(device);
    const QRect area = pictureArea();
    painter.setClipRect(area);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    QRect box = QFontMetrics(font).boundingRect(text).adjusted(-8, -4, 8, 4);
    box.moveTopRight(area.topRight() + QPoint(-6, 6));
    painter.fillRect(box, QColor(0, 0, 0, 0xc0));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace morvane::preview
