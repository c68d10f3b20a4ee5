// Slide thumbnails: the 100 x 75 scaling and crop, the black border the list
// shows, and the two placeholder pictures of slides without a thumbnail.
// GUI thread only.
#pragma once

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
// Writes the image as a JPEG file; false, quietly, when it cannot.
bool SaveThumbnail(const wxImage& image, const wxString& path);
