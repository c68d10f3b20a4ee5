// Fennigrab: writes a rectangle of the X display as a 24-bit BMP file.
// Usage: Fennigrab x,y,width,height,file   (the file name may hold commas)
// Parts of the rectangle outside the screen come out black. Exit code 0 on
// success, 1 on bad arguments, 2 when the display cannot be read, 3 when the
// file cannot be written.
#include "platform/ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr long kMaxSide = 16384;

struct Request {
    long x = 0, y = 0, width = 0, height = 0;
    std::string file;
};

bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

bool ParseRequest(const std::string& argument, Request& request)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t comma = argument.find(',', start);
        if (comma == std::string::npos)
            return false;
        fields.push_back(argument.substr(start, comma - start));
        start = comma + 1;
    }
    request.file = argument.substr(start);
    return ParseNumber(fields[0], -kMaxSide, kMaxSide, request.x) &&
           ParseNumber(fields[1], -kMaxSide, kMaxSide, request.y) &&
           ParseNumber(fields[2], 1, kMaxSide, request.width) &&
           ParseNumber(fields[3], 1, kMaxSide, request.height) && !request.file.empty();
}

void Put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Rows are stored bottom-up, each padded to four bytes, pixels as B, G, R.
std::string BmpFile(long width, long height, const std::vector<uint8_t>& rgb)
{
    uint32_t rowBytes = static_cast<uint32_t>((width * 3 + 3) & ~3L);
    uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    std::string out;
    out.reserve(54 + imageBytes);
    out += "BM";
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // no compression
    Put32(out, imageBytes);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (long row = height - 1; row >= 0; --row) {
        const uint8_t* p = &rgb[static_cast<size_t>(row * width * 3)];
        for (long col = 0; col < width; ++col, p += 3) {
            out += static_cast<char>(p[2]);
            out += static_cast<char>(p[1]);
            out += static_cast<char>(p[0]);
        }
        out.append(rowBytes - static_cast<uint32_t>(width * 3), '\0');
    }
    return out;
}

// Written beside the target and renamed, so a reader never sees half a file.
bool WriteWhole(const std::string& path, const std::string& bytes)
{
    std::string temp = path + ".part";
    FILE* f = fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    Request request;
    if (argc != 2 || !ParseRequest(argv[1], request)) {
        fprintf(stderr, "usage: Fennigrab x,y,width,height,file\n");
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "Fennigrab: cannot open the display\n");
        return 2;
    }
    std::vector<uint8_t> rgb;
    if (!ReadScreenRgb(display, request.x, request.y, request.width, request.height, rgb)) {
        fprintf(stderr, "Fennigrab: cannot read the screen\n");
        XCloseDisplay(display);
        return 2;
    }
    XCloseDisplay(display);
    if (!WriteWhole(request.file, BmpFile(request.width, request.height, rgb))) {
        fprintf(stderr, "Fennigrab: cannot write %s\n", request.file.c_str());
        return 3;
    }
    return 0;
}
