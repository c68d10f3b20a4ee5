// The converter's one argument text: output folder, image format, width, height
// and presentation path, separated by commas.
#pragma once

#include <string>

namespace slideconv {

struct ConverterArgs {
    std::string folder;        // receives every output file
    std::string format;        // image format, upper case ("JPG")
    int width = 0;             // image size in pixels
    int height = 0;
    std::string presentation;  // everything behind the fourth comma
};

// The argument text as the program received it: the arguments after the
// program's own name joined by single blanks.
std::string JoinArguments(int argc, const char* const* argv);

// Splits text at its first four commas, trimming blanks around every field.
// Only the format is upper-cased: folder and presentation paths keep their case.
// Width and height are the number at the start of their field rounded to the
// nearest whole number, a half going to the even neighbour; no number gives 0.
// False when there are fewer than four commas or a size does not fit 32 bits.
bool ParseConverterArgs(const std::string& text, ConverterArgs* args);

}  // namespace slideconv
