/*
 * Turns the command line into one text and cuts that into fields. JoinArguments undoes the
 * splitting at blanks, then ParseConverterArgs takes four fields off the front and leaves the rest
 * as the presentation path, which may therefore contain commas itself. For "out, jpg, 800px, 2.5,
 * a,b.ppt" the result is out, JPG, 800, 2 and "a,b.ppt".
 */
#include "slideconv/ConverterArgs.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace slideconv {

namespace {

std::string TrimBlanks(const std::string& text)
{
    // Only the blank itself is trimmed; tabs and line ends stay part of the field.
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Length of the decimal number (sign, digits, fraction, exponent) at the start
// of text; 0 when it does not start with one. Only plain decimal forms count, so
// "INF", "NAN" and hexadecimal never pass as numbers.
size_t NumberLength(const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only with a digit behind it: "1e3" has length 3, while "12em" stops at 2
    // and reads as 12.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        size_t expStart = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j;
        if (j > expStart)
            i = j;
    }
    return i;
}

bool ParseSize(const std::string& field, int* value)
{
    size_t length = NumberLength(field);
    if (length == 0) {
        *value = 0;
        return true;
    }
    // from_chars takes no leading plus.
    size_t start = field[0] == '+' ? 1 : 0;
    double number = 0;
    auto result = std::from_chars(field.data() + start, field.data() + length, number);
    // Reached by a number too large for a double, such as "1e999".
    if (result.ec == std::errc::result_out_of_range)
        return false;
    if (result.ec != std::errc())
        return false;
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    double rounded = std::nearbyint(number);
    // Checked before the cast, because converting a double outside the range of int is undefined
    // behaviour; the negated form would also turn away a NaN.
    if (!(rounded >= INT_MIN && rounded <= INT_MAX))
        return false;
    *value = static_cast<int>(rounded);
    return true;
}

}  // namespace

std::string JoinArguments(int argc, const char* const* argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

bool ParseConverterArgs(const std::string& text, ConverterArgs* args)
{
    std::string rest = TrimBlanks(text);
    std::string fields[4];
    for (std::string& field : fields) {
        size_t comma = rest.find(',');
        if (comma == std::string::npos)
            return false;
        field = TrimBlanks(rest.substr(0, comma));
        rest = TrimBlanks(rest.substr(comma + 1));
    }
    // Filled apart from *args, so that the caller's values stay untouched when a size fails.
    ConverterArgs parsed;
    parsed.folder = fields[0];
    parsed.format = fields[1];
    for (char& c : parsed.format)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!ParseSize(fields[2], &parsed.width) || !ParseSize(fields[3], &parsed.height))
        return false;
    parsed.presentation = rest;
    *args = parsed;
    return true;
}

}  // namespace slideconv
