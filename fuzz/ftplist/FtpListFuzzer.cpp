// Feeds arbitrary bytes to the LIST parser, as a whole listing and line by line.
// A parsed line's name must be a piece of the line itself, a folder has no size,
// and a listing gives one entry per parsed line other than "." and "..".
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/FtpListParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool withSizes = data[0] & 1;
    const std::string listing(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string> entries;
    ParseFtpListing(listing, withSizes, entries);

    size_t parsedLines = 0;
    for (const std::string& line : SplitFtpListingLines(listing)) {
        FtpListLine out;
        if (!ParseFtpListLine(line, out))
            continue;
        if (out.name.empty() || line.find(out.name) == std::string::npos)
            abort();
        if (out.isFolder && !out.size.empty())
            abort();
        if (out.name != "." && out.name != "..")
            ++parsedLines;
    }
    // One entry per parsed line, and a listing without line breaks gives none.
    if (listing.find_first_of("\r\n") != std::string::npos && entries.size() != parsedLines)
        abort();
    if (listing.find_first_of("\r\n") == std::string::npos && !entries.empty())
        abort();
    return 0;
}
