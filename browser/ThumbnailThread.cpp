#include "browser/ThumbnailThread.h"

#include "app/imaging/CxFileName.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

QImage MakeThumbnail(const std::string& path, const ThumbSettings& settings) {
    CxImage image;
    const int type = CxFileName(path).GetTypeFromExt();
    // Sequences and videos get their pictures with the video readers.
    if (type != 0 && type != 17 && type != 18 &&
        image.LoadForThumb(path, type, settings.width, settings.height) && image.IsThermalImage()) {
        image.MakeThermalGain(settings.gainMode == 2 ? 2 : 1, false);
        if (settings.hasPalette)
            image.SetPalette(settings.palette.data(), 256);
    }
    image.ThumbSmart(settings.width, settings.height, 1);
    return ImageToQImage(image);
}

int ThumbRedrawStep(int files) {
    if (files > 100)
        return 50;
    if (files > 50)
        return 25;
    if (files > 25)
        return 15;
    return 1;
}

bool ThumbRedrawOn(int index, int files) {
    return index < 25 || index >= files || index % ThumbRedrawStep(files) == 0;
}

ThumbnailThread::~ThumbnailThread() {
    Stop();
}

bool ThumbnailThread::Start(std::string folder, std::vector<std::string> names,
                            ThumbSettings settings, Deliver deliver, Finished finished) {
    if (m_running.load())
        return false;
    // A run that ended by itself is still to be joined.
    if (m_thread.joinable())
        m_thread.join();
    m_stop = false;
    // Running from here, not from the worker's first step: a stop asked
    // before the worker gets going still waits for it.
    m_running = true;
    m_thread = std::thread(&ThumbnailThread::Run, this, std::move(folder), std::move(names),
                           std::move(settings), std::move(deliver), std::move(finished));
    return true;
}

void ThumbnailThread::Stop() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_stop = false;
}

void ThumbnailThread::Run(std::string folder, std::vector<std::string> names,
                          ThumbSettings settings, Deliver deliver, Finished finished) {
    bool completed = true;
    for (std::size_t j = 0; j < names.size(); ++j) {
        if (m_stop.load()) {
            completed = false;
            break;
        }
        const QImage thumb = MakeThumbnail(folder + names[j], settings);
        if (deliver)
            deliver(static_cast<int>(j), thumb);
    }
    if (finished)
        finished(completed);
    m_running = false;
}
