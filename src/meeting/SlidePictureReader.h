// Decodes the JPEG slides of a presentation for their thumbnails on worker
// threads, a few pictures ahead of the GUI thread, which takes them in slide
// order to scale, save and list them.
#pragma once

#include "meeting/SlideThumbnail.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <wx/arrstr.h>
#include <wx/image.h>

class SlidePictureReader {
public:
    // Starts decoding the pictures at once. GUI thread.
    explicit SlidePictureReader(const wxArrayString& paths);
    // Stops the workers; a picture being decoded is finished first.
    ~SlidePictureReader();
    SlidePictureReader(const SlidePictureReader&) = delete;
    SlidePictureReader& operator=(const SlidePictureReader&) = delete;

    // The picture of paths[index] as LoadSlideForThumbnail reads it, waiting
    // for its worker; indexes are taken in order. GUI thread. False, quietly,
    // when it is no JPEG that can be read.
    bool Take(size_t index, wxImage& image);

private:
    enum class State { kWaiting, kDecoded, kFailed };

    void Work();

    wxArrayString paths_;
    std::vector<std::string> filePaths_;  // the same in the file system's encoding
    std::vector<SlidePixels> pixels_;
    std::vector<State> states_;
    size_t next_ = 0;   // the next picture a worker takes up
    size_t taken_ = 0;  // pictures handed over; the workers stay within ahead_ of them
    size_t ahead_ = 0;
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable decoded_;
    std::condition_variable room_;
    std::vector<std::thread> workers_;
};
