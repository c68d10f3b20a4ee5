// The user's profile picture: reading a picture the user chose without
// trusting the size its file declares, making the 96 x 96 card picture from
// it, and writing that picture whole or not at all. No windows here.
#pragma once

#include <cstddef>
#include <wx/image.h>
#include <wx/string.h>

constexpr int kProfilePictureSide = 96;

// Pictures that would decode to more pixels than this are refused before
// they are decoded (a small file can declare a huge picture).
constexpr long long kMaxPicturePixels = 64000000;

// Picture files read whole: a larger file is refused.
constexpr size_t kMaxPictureFileBytes = 256u * 1024u * 1024u;

// What a picture file's header declares: the size of the image a decoder
// makes and how many pixels it decodes on the way (all frames of a GIF).
struct PictureHeader {
    long long width = 0;
    long long height = 0;
    long long decodedPixels = 0;
};

// Reads the header of a JPEG, GIF, BMP or PNG picture. False when the bytes
// are none of these or are cut before the size.
bool ReadPictureHeader(const unsigned char* data, size_t size, PictureHeader* header);

// Loads a picture file, the type found from its content. False, with image
// unchanged, when the file cannot be read, is empty or too large, is of an
// unknown kind, declares a size of 0 or more than kMaxPicturePixels, or does
// not decode.
bool LoadPicture(const wxString& path, wxImage* image);

// Where the card picture lies in the picture scaled so that its shorter
// side is 96: the scaled size and the left and top of the 96 x 96 area.
struct PictureCrop {
    long long scaledWidth = 0;
    long long scaledHeight = 0;
    long long left = 0;
    long long top = 0;
};
PictureCrop ComputePictureCrop(long long width, long long height);

// The 96 x 96 card picture: the pixels that the toolkit's plain scaling of
// source to the scaled size followed by cutting out the area would give,
// sampled from source directly, so no scaled image is ever made. source
// must be a valid image of at least 1 x 1.
wxImage MakeProfilePicture(const wxImage& source);

// Writes the image as a JPEG (default quality) to a temporary file beside
// path and renames it over path. False when that fails; the former file is
// then as it was. Reports nothing.
bool WritePictureFile(const wxImage& image, const wxString& path);
