// Reading the output of the FTP LIST command: one line at a time in the Unix
// or the DOS form, or a whole listing into the entries the program keeps.
// Plain bytes in and out (UTF-8); no toolkit types, so it can be fuzzed.
#pragma once

#include <string>
#include <vector>

struct FtpListLine {
    std::string name;   // as the server gave it, blanks inside kept; a link's holds " -> " and its target
    bool isFolder = false;
    bool isLink = false;  // the Unix form's type says link
    std::string size;   // size text for files and links, empty for folders
};

// Parses one listing line without its line break. False when the line has
// fewer than four words (a "total" line, say) and so names nothing.
bool ParseFtpListLine(const std::string& line, FtpListLine& out);

// The lines of a listing with their CR and LF removed, split at line feeds (or at
// carriage returns when there is no line feed); none when it holds no line break.
std::vector<std::string> SplitFtpListingLines(const std::string& listing);

// The parsed lines of a whole listing (SplitFtpListingLines), without "." and "..".
std::vector<FtpListLine> ParseFtpListingLines(const std::string& listing);

// Appends one entry per parsed line of a whole listing to entries: a folder
// as "name/", a file as "name" or, with withSizes, "name size". "." and ".."
// are left out.
void ParseFtpListing(const std::string& listing, bool withSizes, std::vector<std::string>& entries);
