// Slide thumbnails: the 100 x 75 scaling and crop, the black border the list
// shows, and the two placeholder pictures of slides without a thumbnail.
// GUI thread only, but for DecodeSlideForThumbnail.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

struct PresentationItem;

// Turns the image in place into a thumbnail: scaled to cover 100 x 75 and
// cropped to it when the scaled image is larger by two pixels or more. False,
// reported, for an image without pixels.
bool MakeThumbnail(wxImage& image);

// Paints the outermost rows and columns black; logs an image without pixels.
void ClearImageBorder(wxImage& image);

// Transparent 100 x 75 pictures with a black border: a crossed box for a slide
// without thumbnail, a page for an SWF slide without one. Made on first use,
// freed when the toolkit shuts down.
const wxBitmap& NoThumbnailBitmap();
const wxBitmap& SwfSlideBitmap();

// Appends the record's picture for slide i (from 1) of a local folder: the
// JPEG thumbnail "{slide name}{i}.prv.JPG" with its border cleared, else the
// placeholder for the slide type. A thumbnail that cannot be read adds nothing.
void AppendSlideThumbnail(PresentationItem& record, const wxString& folder, int slide);
// Appends the thumbnail with its border cleared, without mask.
void AppendThumbnailImage(PresentationItem& record, wxImage image);

// Reads a JPEG file; false, quietly, when it is missing or no JPEG.
bool LoadJpeg(wxImage& image, const wxString& path);

// A slide picture decoded for its thumbnail: RGB rows, allocated with malloc
// so that a wxImage can take them over.
struct SlidePixels {
    struct Free {
        void operator()(unsigned char* data) const { std::free(data); }
    };
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, Free> rgb;

    // Hands the pixels over to a new image.
    wxImage TakeImage();
};

// Decodes the JPEG file path (in the file system's encoding) reduced by the
// decoder itself as far as MakeThumbnail loses nothing by it: never below the
// size its scaling starts from. Any thread. False, quietly, when the file is
// missing, no JPEG, or in CMYK, which LoadJpeg converts as the toolkit does.
bool DecodeSlideForThumbnail(const std::string& path, SlidePixels& pixels);
// Reads a JPEG slide for MakeThumbnail: reduced where DecodeSlideForThumbnail
// can, else whole through LoadJpeg. False, quietly, as LoadJpeg.
bool LoadSlideForThumbnail(wxImage& image, const wxString& path);
// Writes the image as a JPEG file; false, quietly, when it cannot.
bool SaveThumbnail(const wxImage& image, const wxString& path);
