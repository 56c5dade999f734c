/*
 * Plays a video file into a CVideoWindow, decoding frames with media::VideoReader on a Qt timer.
 * RenderFile opens the file and shows frame 0 stopped; Run, Pause, Stop, Seek and Step drive the
 * timer and position, and each tick shows the frame that the time elapsed since StartClock calls
 * for. The decoded picture, an optional overlay and the timer sit in the Picture block, and
 * Repaint draws them into the window. GrabFrame and SaveFrame build packed 24-bit DIBs and BMP
 * files, GrabFrame with its own reader. Every query answers as if empty while m_reader is null.
 */
#include "document/CAviGraph.h"

#include "app/imaging/AtomicFile.h"
#include "platform/media/VideoReader.h"
#include "platform/thalix/CxImage.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// Stores the low bytes of v first (little-endian), the byte order DIB and BMP headers use.
void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// A packed 24-bit DIB of a top-down blue-green-red picture.
std::vector<std::uint8_t> PackedDib(const media::VideoFrame& f) {
    // A positive height marks a bottom-up DIB, so the frame's top row is stored last. Width 3
    // gives 9 bytes padded to 12; padding and the colours-used field stay 0.
    const std::size_t stride = (std::size_t(f.width) * 3 + 3) & ~std::size_t{3};
    const std::size_t image = stride * std::size_t(f.height);
    std::vector<std::uint8_t> dib(40 + image, 0);
    Put(dib, 0, 40, 4);
    Put(dib, 4, std::uint32_t(f.width), 4);
    Put(dib, 8, std::uint32_t(f.height), 4);
    Put(dib, 12, 1, 2);
    Put(dib, 14, 24, 2);
    Put(dib, 20, std::uint32_t(image), 4);
    const std::size_t row = std::size_t(f.width) * 3;
    for (int y = 0; y < f.height; ++y)
        std::memcpy(dib.data() + 40 + stride * std::size_t(f.height - 1 - y),
                    f.bgr.data() + row * std::size_t(y), row);
    return dib;
}

} // namespace

// Keeps the Qt objects behind m_p; an overlayAlpha of 0 keeps the overlay from being drawn.
struct CAviGraph::Picture {
    std::unique_ptr<QTimer> timer;
    QImage picture;
    QImage overlay;
    QRectF overlayDest;
    float overlayAlpha = 0.0f;
};

CAviGraph::CAviGraph() : m_p(std::make_unique<Picture>()) {
    SetClock({});
}

// An empty function installs a millisecond steady clock. The start is re-read from the new clock
// so elapsed time is never measured across two clocks.
void CAviGraph::SetClock(std::function<std::int64_t()> nowMs) {
    if (!nowMs)
        nowMs = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    m_now = std::move(nowMs);
    m_clockStartMs = m_now();
}

QRectF CAviGraph::OverlayDestination() const {
    return m_p->overlayDest;
}
float CAviGraph::OverlayAlpha() const {
    return m_p->overlayAlpha;
}
const QImage& CAviGraph::CurrentPicture() const {
    return m_p->picture;
}

CAviGraph::~CAviGraph() {
    Destroy();
}

// The previous video is dropped even when this file fails to open (-1). A missing frame rate
// becomes 25, and the count is at least 1 so the last index is never negative.
int CAviGraph::RenderFile(const std::string& path, CVideoWindow* window) {
    Destroy();
    auto reader = std::make_unique<media::VideoReader>();
    if (!reader->Open(path))
        return -1;
    m_reader = std::move(reader);
    m_path = path;
    m_fps = m_reader->FrameRate() > 0 ? m_reader->FrameRate() : 25.0;
    m_frameCount = std::max<std::int64_t>(m_reader->FrameCount(), 1);
    m_p->timer = std::make_unique<QTimer>();
    m_p->timer->setTimerType(Qt::PreciseTimer);
    // Ticks come at half a frame period, at least 5 ms: 25 fps gives 20 ms, 120 fps gives 4,
    // raised to 5.
    m_p->timer->setInterval(std::max(5, int(1000.0 / m_fps / 2)));
    // The timer is reset before the reader in Destroy, so no tick reaches a reader that is gone.
    QObject::connect(m_p->timer.get(), &QTimer::timeout, [this] { OnTick(); });
    m_state = kStopped;
    SetVideoWindow(window);
    ShowFrame(0);
    return 0;
}

void CAviGraph::Destroy() {
    m_p->timer.reset();
    m_reader.reset();
    m_state = kNoGraph;
    m_position = 0;
    m_frameCount = 0;
    m_endPosted = false;
    m_p->picture = QImage();
}

int CAviGraph::SetVideoWindow(CVideoWindow* window) {
    if (!m_reader)
        return -1;
    m_window = window;
    if (m_window)
        m_window->VideoChanged();
    return 0;
}

// The picture is scaled to fit and centred on black: 320x240 in an 800x400 client becomes 533x400
// starting at x 133. The overlay's destination is a fraction of that drawn rectangle.
void CAviGraph::Repaint(CVideoWindow* window, QPainter& painter) {
    const QSize client = window ? window->VideoClientSize() : QSize();
    painter.fillRect(QRect(QPoint(0, 0), client), Qt::black);
    if (m_p->picture.isNull() || client.isEmpty())
        return;
    QSize fit = m_p->picture.size().scaled(client, Qt::KeepAspectRatio);
    const QRect target(
        QPoint((client.width() - fit.width()) / 2, (client.height() - fit.height()) / 2), fit);
    painter.drawImage(target, m_p->picture);
    if (!m_p->overlay.isNull() && m_p->overlayAlpha > 0.0f) {
        const QRectF d = m_p->overlayDest;
        const QRectF place(target.left() + d.left() * target.width(),
                           target.top() + d.top() * target.height(), d.width() * target.width(),
                           d.height() * target.height());
        painter.setOpacity(m_p->overlayAlpha);
        painter.drawImage(place, m_p->overlay);
        painter.setOpacity(1.0);
    }
}

// The position comes from the index of the frame decoded, capped at the last index. Rows are
// copied one at a time because QImage pads each scan line to 4 bytes.
bool CAviGraph::ShowFrame(std::int64_t index) {
    if (!m_reader)
        return false;
    media::VideoFrame f;
    if (!m_reader->Seek(index, f))
        return false;
    m_position = std::min(f.index, m_frameCount - 1);
    m_p->picture = QImage(f.width, f.height, QImage::Format_BGR888);
    for (int y = 0; y < f.height; ++y)
        std::memcpy(m_p->picture.scanLine(y), f.bgr.data() + std::size_t(y) * f.width * 3,
                    std::size_t(f.width) * 3);
    if (m_window)
        m_window->VideoChanged();
    return true;
}

void CAviGraph::StartClock() {
    m_clockStartMs = m_now();
    m_clockStart = m_position;
}

// Started at frame 10, after 400 ms at 25 fps the frame due is 20; the frames between are skipped.
// A frame past the end, or one that fails to decode, posts one completion event; SetPosition
// allows the next.
void CAviGraph::OnTick() {
    if (m_state != kRunning || !m_reader)
        return;
    const std::int64_t due =
        m_clockStart + std::int64_t(double(m_now() - m_clockStartMs) * m_fps / 1000.0);
    if (due <= m_position)
        return;
    const std::int64_t last = m_frameCount - 1;
    const bool shown = due <= last && ShowFrame(due);
    if (!shown && !m_endPosted) {
        // The end: the last frame stays up and the graph keeps running.
        m_endPosted = true;
        if (m_position < last)
            ShowFrame(last);
        if (m_window)
            m_window->PostGraphEvent(CVideoWindow::kEventComplete, 0, 0);
    }
}

// Null until RenderFile has made the timer.
QTimer* CAviGraph::PlayTimer() const {
    return m_p->timer.get();
}

void CAviGraph::Run() {
    if (!m_reader)
        return;
    // A graph already running keeps its clock, so a repeated Run does not restart the timing.
    if (m_state != kRunning) {
        m_state = kRunning;
        StartClock();
        m_p->timer->start();
    }
}

void CAviGraph::Pause() {
    if (!m_reader)
        return;
    // Pause and Stop differ only in the state they report; neither moves the position.
    m_state = kPaused;
    m_p->timer->stop();
}

void CAviGraph::Stop() {
    if (!m_reader)
        return;
    m_state = kStopped;
    m_p->timer->stop();
}

int CAviGraph::GetState() const {
    return m_reader ? m_state : kNoGraph;
}

// The stop value is the last frame's index, not the frame count.
void CAviGraph::GetPositions(std::int64_t* current, std::int64_t* stop) const {
    if (current)
        *current = m_reader ? m_position : 0;
    if (stop)
        *stop = m_reader ? m_frameCount - 1 : 0;
}

long CAviGraph::GetPosition() const {
    return m_reader ? long(m_position) : 0;
}

long CAviGraph::GetStopPosition() const {
    return m_reader ? long(m_frameCount - 1) : 0;
}

void CAviGraph::SetPosition(std::int64_t position) {
    if (!m_reader)
        return;
    // The position is kept even when the frame cannot be shown. Restarting the clock here lets a
    // running graph go on from the new frame instead of jumping back to the old due frame.
    position = std::clamp<std::int64_t>(position, 0, m_frameCount - 1);
    if (!ShowFrame(position))
        m_position = position;
    m_endPosted = false;
    StartClock();
}

void CAviGraph::Seek(std::int64_t position) {
    if (!m_reader)
        return;
    // The state is read before Pause overwrites it, so the graph returns to running, paused or
    // stopped as it was.
    const int state = m_state;
    Pause();
    SetPosition(position);
    if (state == kRunning)
        Run();
    else if (state == kStopped)
        Stop();
}

void CAviGraph::Step(int delta) {
    if (!m_reader)
        return;
    // Clamped before Seek, so position 0 with delta -1 stays at 0.
    const std::int64_t target = std::clamp<std::int64_t>(m_position + delta, 0, m_frameCount - 1);
    Seek(target);
}

int CAviGraph::GetLength() {
    if (!m_reader)
        return 0;
    // The reader's duration is cut toward zero.
    return int(m_reader->Duration());
}

void CAviGraph::GetVideoInfo(int* width, int* height, std::int64_t* frames, int* seconds) {
    std::int64_t count = 0;
    int whole = 0;
    if (m_reader) {
        if (width)
            *width = m_reader->Width();
        if (height)
            *height = m_reader->Height();
        count = m_reader->FrameCount();
        whole = int(m_reader->Duration());
    }
    // When either value is under 1, both are reported as 0, so a 0.5-unit clip shows 0 frames.
    // Width and height are left untouched when nothing is open.
    if (count < 1 || whole < 1)
        count = whole = 0;
    if (frames)
        *frames = count;
    if (seconds)
        *seconds = whole;
}

int CAviGraph::GrabFrame(const std::string& path, std::vector<std::uint8_t>& dib) {
    dib.clear();
    media::VideoReader reader;
    if (!reader.Open(path))
        return -1;
    // Grabs the frame one second in, at the rounded frame rate: 29.97 fps gives index 30; a clip
    // shorter than 1 gives frame 0.
    const std::int64_t at = reader.Duration() >= 1.0
                                ? std::llround(reader.FrameRate() > 0 ? reader.FrameRate() : 25.0)
                                : 0;
    media::VideoFrame f;
    // A clip whose second second is missing still gives its first frame.
    if (!reader.Seek(at, f) && !(at > 0 && reader.Seek(0, f)))
        return -2;
    if (f.width <= 0 || f.height <= 0 || f.bgr.empty())
        return -2;
    dib = PackedDib(f);
    return 0;
}

// Writes a BMP of the shown picture: a 14-byte file header, then the DIB. A 3x2 picture has 24
// bytes of pixels, so the file size field is 78 and the pixel offset 54. Returns 0 on success, 1
// otherwise.
int CAviGraph::SaveFrame(const std::string& path) const {
    if (m_p->picture.isNull())
        return 1;
    media::VideoFrame f;
    f.width = m_p->picture.width();
    f.height = m_p->picture.height();
    f.bgr.resize(std::size_t(f.width) * f.height * 3);
    for (int y = 0; y < f.height; ++y)
        std::memcpy(f.bgr.data() + std::size_t(y) * f.width * 3, m_p->picture.constScanLine(y),
                    std::size_t(f.width) * 3);
    const std::vector<std::uint8_t> dib = PackedDib(f);
    // 24-bit pictures have no colour table.
    const std::uint32_t imageSize = std::uint32_t(dib.size() - 40);
    const std::uint32_t offset = 54;
    std::vector<std::uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put(file, 2, offset + imageSize, 4);
    Put(file, 10, offset, 4);
    file.insert(file.end(), dib.begin(), dib.end());
    std::string error;
    return WriteFileAtomically(path, file.data(), file.size(), error) ? 0 : 1;
}

int CAviGraph::SetOverlayBitmap(const QImage& bitmap, const QRect& source) {
    if (!m_reader || bitmap.isNull())
        return -1;
    const QRect src = source.intersected(bitmap.rect());
    if (src.isEmpty())
        return -1;
    // Black is transparent.
    QImage overlay = bitmap.copy(src).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < overlay.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(overlay.scanLine(y));
        for (int x = 0; x < overlay.width(); ++x)
            if ((row[x] & 0x00FFFFFFu) == 0)
                row[x] = 0;
    }
    m_p->overlay = overlay;
    const double w = m_reader->Width(), h = m_reader->Height();
    // Placed at the bottom left with a 4% margin, as fractions of the video size: a 64x48 overlay
    // on 640x480 spans 0.04 to 0.14 across and 0.86 to 0.96 down.
    m_p->overlayDest =
        QRectF(QPointF(0.04, (h - src.height()) / h - 0.04), QPointF(0.04 + src.width() / w, 0.96));
    // A new overlay stays hidden until SetOverlayAlpha makes it visible.
    m_p->overlayAlpha = 0.0f;
    if (m_window)
        m_window->VideoChanged();
    return 0;
}

int CAviGraph::SetOverlayAlpha(int tenths) {
    if (!m_reader)
        return -1;
    // Tenths map to opacity: 7 gives 0.7.
    m_p->overlayAlpha = float(tenths) / 10.0f;
    if (m_window)
        m_window->VideoChanged();
    return 0;
}

// Works on a temporary graph, so it needs no open video and leaves any playing one alone.
bool LoadVideoFrame(const std::string& path, CxImage* image) {
    if (image == nullptr)
        return false;
    CAviGraph graph;
    std::vector<std::uint8_t> dib;
    if (graph.GrabFrame(path, dib) != 0)
        return false;
    return image->CreateFromHBITMAP(dib.data(), dib.size(), nullptr);
}
