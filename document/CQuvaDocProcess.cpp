/*
 * Runs image operations on a worker thread with a progress thread beside it, and keeps the
 * document's undo history, format options, clipboard copy and JPEG compression preview.
 * StartProcess copies the image into m_work and starts both threads. ProcessThread runs
 * RunOperation on the copy and signals m_procCv, while ProgressThread posts the percentage to the
 * user-interface thread on each tick and finally posts the done notice. OnProcessDone joins both
 * threads and, on success, saves an undo step and installs the copy as the image; StopProcess
 * instead sets the escape flag, wakes and joins the threads, and discards the copy. m_procMutex
 * guards m_workDone and m_stopWait, which the progress thread waits on.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/CxMemFile.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CQuantizer.h"
#include "platform/thalix/CxImage.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <cstdio>
#include <utility>

namespace {

// This is the interval between progress notices, cut short when the worker finishes or a stop is
// asked.
constexpr auto kProgressTick = std::chrono::milliseconds(333);
// After 100 % is posted, the done notice waits this long unless a stop is asked, so the full
// percentage stays shown briefly.
constexpr auto kProgressLinger = std::chrono::milliseconds(111);

} // namespace

// Returns false without starting anything when there is no image, a worker is already running, or
// no Qt application exists. params are kept in m_cmdParam for RunOperation.
bool CQuvaDoc::StartProcess(int cmdId, const std::array<int, 4>& params) {
    if (!m_image || IsBusy())
        return false;
    if (QCoreApplication::instance() == nullptr)
        return false; // the done notice needs an event loop
    m_cmdId = cmdId;
    m_cmdParam = params;
    // The worker changes a copy: the view keeps drawing an image nobody touches.
    m_work = std::make_unique<CxImage>(*m_image);
    m_work->SetProgress(0);
    m_work->SetEscape(0);
    // OnProcessDone compares this address with m_image to tell whether the image was replaced
    // while the worker ran.
    m_workSource = m_image.get();
    m_workOk = false;
    {
        std::lock_guard lock(m_procMutex);
        m_workDone = false;
        m_stopWait = false;
    }
    if (!m_notifier)
        m_notifier = std::make_unique<QObject>();
    // Both handles are set before this returns to the event loop, which is
    // the only place the done notice can clear them.
    m_hWorker = std::thread(&CQuvaDoc::ProcessThread, this);
    m_hProgress = std::thread(&CQuvaDoc::ProgressThread, this);
    return true;
}

void CQuvaDoc::ProcessThread(CQuvaDoc* doc) {
    CxImage& work = *doc->m_work;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = RunOperation(work, doc->m_cmdId, doc->m_cmdParam);
    const std::chrono::duration<float> took = std::chrono::steady_clock::now() - start;
    // A success that the escape flag interrupted still counts as failed, so a stopped operation
    // never replaces the image.
    doc->m_workOk = ok && work.GetEscape() == 0;
    doc->m_workElapsed = took.count();
    // Progress is pushed to 100 so the progress thread's loop ends even when the operation stopped
    // short.
    work.SetProgress(100);
    {
        std::lock_guard lock(doc->m_procMutex);
        doc->m_workDone = true;
    }
    doc->m_procCv.notify_all();
}

void CQuvaDoc::ProgressThread(CQuvaDoc* doc) {
    const CxImage& work = *doc->m_work;
    // Each pass reads the progress, then waits up to one tick (woken early when the worker is done
    // or a stop is asked), then posts the value read before the wait. A value above 99 or a set
    // escape flag ends the loop.
    for (;;) {
        const long p = work.GetProgress();
        if (p > 99)
            break;
        {
            std::unique_lock lock(doc->m_procMutex);
            doc->m_procCv.wait_for(lock, kProgressTick,
                                   [doc] { return doc->m_workDone || doc->m_stopWait; });
        }
        if (work.GetEscape() != 0)
            break;
        doc->PostToView(static_cast<int>(p), false);
    }
    doc->PostToView(100, false);
    {
        std::unique_lock lock(doc->m_procMutex);
        doc->m_procCv.wait_for(lock, kProgressLinger, [doc] { return doc->m_stopWait; });
    }
    doc->PostToView(0, true);
}

// Posted, never sent: a user-interface thread that waits for this thread
// (closing the document) cannot deadlock on it.
void CQuvaDoc::PostToView(int percent, bool done) {
    // invokeMethod with QueuedConnection returns at once; the lambda runs later in the event loop
    // of the thread m_notifier was created in.
    QMetaObject::invokeMethod(
        m_notifier.get(),
        [this, percent, done] {
            if (done)
                OnProcessDone();
            else
                OnProcessProgress(percent);
        },
        Qt::QueuedConnection);
}

// Writes the percentage into status pane 2, so 42 shows as "42 %", but only while the document has
// views.
void CQuvaDoc::OnProcessProgress(int percent) {
    if (m_views.empty())
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d %%", percent);
    theApp.Windows().SetPaneText(2, text);
}

// Joining before m_work is taken means both threads have finished with the copy.
void CQuvaDoc::OnProcessDone() {
    if (m_hWorker.joinable())
        m_hWorker.join();
    if (m_hProgress.joinable())
        m_hProgress.join();
    std::unique_ptr<CxImage> result = std::move(m_work);
    // A failed or stopped operation leaves the image and the undo steps as
    // they were; so does one whose image was replaced meanwhile.
    if (result && m_workOk && m_image && m_image.get() == m_workSource) {
        SaveUndo();
        result->SetProgress(100);
        m_image = std::move(result);
        m_elapsed = m_workElapsed;
        SetModifiedFlag(true);
    }
    m_workSource = nullptr;
    if (!m_views.empty()) {
        UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
        UpdateStatusBar();
    }
}

// Also callable with no worker running: the joins are skipped, and the copy, if any, is freed.
void CQuvaDoc::StopProcess() {
    if (m_work)
        m_work->SetEscape(1);
    {
        std::lock_guard lock(m_procMutex);
        m_stopWait = true;
    }
    m_procCv.notify_all();
    if (m_hWorker.joinable())
        m_hWorker.join();
    if (m_hProgress.joinable())
        m_hProgress.join();
    // Notices still queued die with their receiver.
    m_notifier.reset();
    m_work.reset();
}

bool CQuvaDoc::RunOperation(CxImage& image, int cmdId, const std::array<int, 4>& p) {
    using namespace ProcessChoices;
    switch (cmdId) {
    case kCmdMirror:
        return image.Mirror();
    case kCmdFlip:
        return image.Flip();
    case kCmdNegative:
        return image.Negative();
    case kCmdGrayScale:
        return image.GrayScale();
    case kCmdRotate: {
        // p[0] is the angle times 1000, so 45500 passes 45.5. p[2] picks the fill: 0 uses the
        // colour of pixel (0, 0), 1 uses a zeroed colour, and any other value passes no
        // replacement colour.
        RGBQUAD colour{};
        const RGBQUAD* repl = nullptr;
        if (p[2] == 0) {
            colour = image.GetPixelColor(0, 0);
            repl = &colour;
        } else if (p[2] == 1) {
            repl = &colour; // black, alpha 0
        }
        return image.Rotate2(static_cast<float>(p[0]) / 1000.0f, nullptr,
                             CxImage::InterpolationMethod(RotationInterpolation(p[1])),
                             CxImage::OverflowMethod(RotationOverflow(p[2])), repl, true,
                             p[3] != 0);
    }
    case kCmdResample:
        // For p[2], 0 and 1 select the two Resample modes, passed to it as 1 and 0; any other
        // value picks an interpolation for Resample2 with repeated edges.
        if (p[2] == 0)
            return image.Resample(p[0], p[1], 1);
        if (p[2] == 1)
            return image.Resample(p[0], p[1], 0);
        return image.Resample2(p[0], p[1],
                               CxImage::InterpolationMethod(ResampleInterpolation(p[2])),
                               CxImage::OM_REPEAT, nullptr, false);
    case kCmdDecreaseBpp: {
        // Unless p[1] is 1, DecreaseBpp gets no palette. With p[1] at 1 and a one-bit target, p[3]
        // goes straight on. Otherwise CQuantizer builds a palette from p[3] colours: 16 entries
        // for 4 bits or 256 otherwise, with its second argument 7 when an 8-bit target asks for
        // more than 16. A failed quantization leaves the palette zeroed.
        if (p[1] != 1)
            return image.DecreaseBpp(std::uint32_t(p[0]), p[2] != 0, nullptr, 0);
        if (p[0] == 1)
            return image.DecreaseBpp(1, p[2] != 0, nullptr, std::uint32_t(p[3]));
        std::vector<RGBQUAD> palette(p[0] == 4 ? 16 : 256);
        CQuantizer q(std::uint32_t(p[3]), (p[0] == 8 && p[3] > 16) ? 7 : 8);
        if (q.ProcessImage(image))
            q.SetColorTable(palette.data());
        return image.DecreaseBpp(std::uint32_t(p[0]), p[2] != 0, palette.data(),
                                 std::uint32_t(p[3]));
    }
    case kCmdIncreaseBpp:
        return image.IncreaseBpp(std::uint32_t(p[0]));
    default:
        return image.Fail("unknown processing command " + std::to_string(cmdId));
    }
}

void CQuvaDoc::OnRotate(const RotateChoice& c) {
    StartProcess(kCmdRotate, ProcessChoices::RotateParams(c, m_cmdParam));
}

void CQuvaDoc::OnResample(const ResampleChoice& c) {
    if (!m_image)
        return;
    StartProcess(kCmdResample,
                 ProcessChoices::ResampleParams(c, long(m_image->GetWidth()),
                                                long(m_image->GetHeight()), m_cmdParam));
}

void CQuvaDoc::OnDecreaseBpp(const DecBppChoice& c) {
    StartProcess(kCmdDecreaseBpp, ProcessChoices::DecBppParams(c, m_cmdParam));
}

void CQuvaDoc::OnIncreaseBpp(int bits) {
    StartProcess(kCmdIncreaseBpp, ProcessChoices::IncBppParams(bits, m_cmdParam));
}

void CQuvaDoc::OnSetTransparency() {
    if (IsCommandEnabled(kCmdSetTransparency))
        m_pickTransparency = 1;
}

void CQuvaDoc::OnRemoveTransparency() {
    if (!IsCommandEnabled(kCmdRemoveTransparency))
        return;
    SaveUndo();
    m_image->SetTransIndex(-1);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, 0);
}

// Keeps up to kUndoSlots copies, with m_undoPos counting the steps that can be undone. A new step
// drops every redo step from m_undoPos on; when all slots are full, it first shifts them down by
// one. With 3 slots and m_undoPos 3, slot 0 is dropped, the rest move down, and the new copy lands
// in slot 2.
void CQuvaDoc::SaveUndo() {
    if (m_undoPos >= kUndoSlots) {
        // Every slot in use: the oldest step goes.
        for (int i = 0; i + 1 < kUndoSlots; ++i)
            m_undo[std::size_t(i)] = std::move(m_undo[std::size_t(i + 1)]);
        m_undo[kUndoSlots - 1].reset();
        m_undoPos = kUndoSlots - 1;
    }
    for (int i = m_undoPos; i < kUndoSlots; ++i)
        m_undo[std::size_t(i)].reset();
    // With no valid image, the redo steps are still cleared but nothing is stored.
    if (!m_image || !m_image->IsValid())
        return;
    m_undo[std::size_t(m_undoPos)] = std::make_unique<CxImage>(*m_image, true, true, true);
    ++m_undoPos;
}

void CQuvaDoc::ClearUndo() {
    for (auto& slot : m_undo)
        slot.reset();
    m_undoPos = 0;
}

void CQuvaDoc::OnEditUndo() {
    if (!IsCommandEnabled(kCmdEditUndo))
        return;
    --m_undoPos;
    // Swapping instead of copying leaves the current image in that slot, which is what redo swaps
    // back.
    std::swap(m_image, m_undo[std::size_t(m_undoPos)]);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    UpdateStatusBar();
}

void CQuvaDoc::OnEditRedo() {
    if (!IsCommandEnabled(kCmdEditRedo))
        return;
    std::swap(m_image, m_undo[std::size_t(m_undoPos)]);
    ++m_undoPos;
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    UpdateStatusBar();
}

bool CQuvaDoc::IsCommandEnabled(int id) const {
    const bool image = m_image != nullptr;
    const bool busy = IsBusy();
    switch (id) {
    case kCmdMirror:
    case kCmdFlip:
    case kCmdNegative:
    case kCmdGrayScale:
    case kCmdRotate:
    case kCmdResample:
    case kCmdJpegCompression:
    case kCmdSetTransparency:
        return image && !busy;
    // Enabled without an image (they do nothing then), but not while a
    // worker runs: their result would be lost under the worker's.
    case kCmdDecreaseBpp:
    case kCmdIncreaseBpp:
    case kCmdFormatOption:
        return !busy;
    case kCmdRemoveTransparency:
        return image && !busy && m_image->GetTransIndex() >= 0;
    // Copying only reads m_image, which the worker never changes, so it stays enabled while busy.
    case kCmdEditCopy:
        return image;
    case kCmdEditUndo:
        return image && !busy && m_undoPos >= 1;
    case kCmdEditRedo:
        // Redo needs a stored image at m_undoPos, which SaveUndo clears whenever a new step is
        // taken.
        return image && !busy && m_undoPos < kUndoSlots &&
               m_undo[std::size_t(m_undoPos)] != nullptr;
    default:
        return true;
    }
}

std::string CQuvaDoc::UndoMenuText() const {
    return "Annulla azione (" + std::to_string(m_undoPos) + ")\tCtrl+Z";
}

namespace {
// One dialog hook, set through SetFormatOptionDialog, is shared by all documents; the
// function-local static is built on first use.
CQuvaDoc::FormatOptionDialog& FormatOptionDialogSlot() {
    static CQuvaDoc::FormatOptionDialog dialog;
    return dialog;
}
} // namespace

void CQuvaDoc::SetFormatOptionDialog(FormatOptionDialog dialog) {
    FormatOptionDialogSlot() = std::move(dialog);
}

void CQuvaDoc::OnFormatOption() {
    const FormatOptionDialog& dialog = FormatOptionDialogSlot();
    if (!m_image || !dialog)
        return;
    FormatOptions options = GetFormatOptions();
    if (dialog(options))
        ApplyFormatOptions(options);
}

FormatOptions CQuvaDoc::GetFormatOptions() const {
    FormatOptions o;
    if (!m_image)
        return o;
    o.quality = m_image->GetJpegQuality();
    o.xDpi = m_image->GetXDPI();
    o.yDpi = static_cast<unsigned long>(m_image->GetYDPI());
    o.tiff = static_cast<int>(m_image->GetCodecOption(kFormatTif));
    o.gif = static_cast<int>(m_image->GetCodecOption(kFormatGif));
    o.jpeg = static_cast<int>(m_image->GetCodecOption(kFormatJpg));
    o.png = static_cast<int>(m_image->GetCodecOption(kFormatPng));
    return o;
}

void CQuvaDoc::ApplyFormatOptions(const FormatOptions& o) {
    if (!m_image || IsBusy())
        return;
    m_image->SetJpegQuality(o.quality);
    m_image->SetXDPI(o.xDpi);
    m_image->SetYDPI(static_cast<long>(o.yDpi));
    m_image->SetCodecOption(static_cast<std::uint32_t>(o.tiff), kFormatTif);
    m_image->SetCodecOption(static_cast<std::uint32_t>(o.gif), kFormatGif);
    m_image->SetCodecOption(static_cast<std::uint32_t>(o.jpeg), kFormatJpg);
    m_image->SetCodecOption(static_cast<std::uint32_t>(o.png), kFormatPng);
    // The chosen quality also becomes the application's default.
    theApp.JpegQuality = o.quality;
}

bool CQuvaDoc::OnEditCopy() {
    if (!m_image)
        return false;
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QClipboard* clipboard = gui != nullptr ? QGuiApplication::clipboard() : nullptr;
    if (clipboard == nullptr)
        return false; // no clipboard to open: no message
    const QImage picture = ImageToQImage(*m_image);
    if (picture.isNull()) {
        ShowMessageBox("Unable to set Clipboard data");
        return false;
    }
    clipboard->setImage(picture);
    return true;
}

// Shows the image as it would look after JPEG or JPEG 2000 compression at c.level. It encodes a
// full copy into memory, decodes it back, and opens the result in a new document; it returns that
// document, or null when nothing was opened.
CQuvaDoc* CQuvaDoc::OnJpegCompression(const JpegChoice& c) {
    if (!m_image || IsBusy())
        return nullptr;
    StopWatch(0);
    auto copy = std::make_unique<CxImage>(*m_image, true, true, true);
    // Colour images go to 24 bits before encoding, and transparency is removed.
    if (!copy->IsGrayScale())
        copy->IncreaseBpp(24);
    copy->SetTransIndex(-1);
    copy->SetJpegQuality(static_cast<std::uint8_t>(c.level));
    const int type = c.jpeg2000 ? kFormatJpc : kFormatJpg;
    CxMemFile mem;
    mem.Open();
    CQuvaDoc* created = nullptr;
    if (!copy->Encode(&mem, type) || !mem.Seek(0, SEEK_SET) || !copy->Decode(&mem, type)) {
        ShowMessageBox(UiWriteError(copy->GetLastError()));
    } else if (CMultiDocTemplate* t = Template()) {
        created = t->CreateNewDocument();
        if (created != nullptr) {
            // The template has raised the new-document counter already.
            const long size = mem.Size();
            created->m_image = std::move(copy);
            created->m_imgType = type;
            char title[96];
            std::snprintf(title, sizeof title, "Jpeg compr. %d, q = %d, size = %ld",
                          theApp.m_nDocCounter, c.level, size);
            created->SetTitle(title);
            created->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
        }
    }
    StopWatch(1);
    UpdateStatusBar();
    return created;
}
