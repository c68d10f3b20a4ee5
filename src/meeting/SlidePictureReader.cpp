#include "meeting/SlidePictureReader.h"

#include <algorithm>
#include <system_error>

namespace {

// Workers at most: the decoding of a slide takes a few milliseconds, and the
// GUI thread's own share of each slide soon sets the pace.
constexpr unsigned int kMaxWorkers = 8;
// Pictures decoded ahead of the GUI thread per worker: enough to keep every
// worker busy, few enough to bound the memory of large pictures.
constexpr size_t kAheadPerWorker = 2;

}  // namespace

SlidePictureReader::SlidePictureReader(const wxArrayString& paths)
    : paths_(paths), pixels_(paths.size()), states_(paths.size(), State::kWaiting)
{
    for (const wxString& path : paths)
        filePaths_.emplace_back(path.fn_str());
    const unsigned int cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t count = std::min<size_t>(std::min(cores, kMaxWorkers), paths.size());
    ahead_ = count * kAheadPerWorker;
    try {
        for (size_t i = 0; i < count; ++i)
            workers_.emplace_back(&SlidePictureReader::Work, this);
    } catch (const std::system_error&) {
        // Fewer workers, or none: Take then reads every picture itself.
    }
}

SlidePictureReader::~SlidePictureReader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    room_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void SlidePictureReader::Work()
{
    for (;;) {
        size_t index;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            room_.wait(lock, [&] { return stop_ || next_ >= paths_.size() || next_ < taken_ + ahead_; });
            if (stop_ || next_ >= paths_.size())
                return;
            index = next_++;
        }
        SlidePixels pixels;
        const bool decoded = DecodeSlideForThumbnail(filePaths_[index], pixels);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pixels_[index] = std::move(pixels);
            states_[index] = decoded ? State::kDecoded : State::kFailed;
        }
        decoded_.notify_all();
    }
}

bool SlidePictureReader::Take(size_t index, wxImage& image)
{
    // No worker could be started: the picture is read here.
    if (workers_.empty())
        return LoadSlideForThumbnail(image, paths_[index]);
    SlidePixels pixels;
    State state;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        decoded_.wait(lock, [&] { return states_[index] != State::kWaiting; });
        pixels = std::move(pixels_[index]);
        state = states_[index];
        taken_ = std::max(taken_, index + 1);
    }
    room_.notify_all();
    if (state == State::kDecoded) {
        image = pixels.TakeImage();
        return true;
    }
    // CMYK and broken files: the toolkit's reading decides.
    return LoadJpeg(image, paths_[index]);
}
