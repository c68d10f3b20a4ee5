#include "net/FtpListParser.h"

#include <algorithm>
#include <utility>

namespace {

using Span = std::pair<size_t, size_t>;  // start, end of one word

std::vector<Span> FindWords(const std::string& line)
{
    std::vector<Span> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.emplace_back(start, i);
    }
    return words;
}

std::string Word(const std::string& line, const Span& span)
{
    return line.substr(span.first, span.second - span.first);
}

}  // namespace

bool ParseFtpListLine(const std::string& line, FtpListLine& out)
{
    const std::vector<Span> words = FindWords(line);
    const size_t n = words.size();
    if (n < 4)
        return false;

    // The name is taken from the line itself so that blanks in it survive. In
    // the Unix form it runs from the one separator after the time or year to
    // the end of the line, leading and trailing blanks too; the DOS form pads
    // its size column, so there the name starts at its first word.
    const size_t first = n <= 6 ? 3 : std::min<size_t>(n - 1, 8);
    if (n <= 6)
        out.name = line.substr(words[first].first);
    else
        out.name = line.substr(words[first - 1].second + 1);
    out.size.clear();
    if (n <= 6) {
        // DOS form: date, time, "<DIR>" or size, name.
        out.isFolder = Word(line, words[2]) == "<DIR>";
        out.isLink = false;
        if (!out.isFolder)
            out.size = Word(line, words[2]);
    } else {
        // Unix form: permissions, links, owner, group, size, month, day, time or year, name.
        out.isFolder = line[words[0].first] == 'd';
        out.isLink = line[words[0].first] == 'l';
        if (!out.isFolder)
            out.size = Word(line, words[first - 4]);
    }
    return true;
}

std::vector<std::string> SplitFtpListingLines(const std::string& listing)
{
    std::vector<std::string> lines;
    char separator;
    if (listing.find('\n') != std::string::npos)
        separator = '\n';
    else if (listing.find('\r') != std::string::npos)
        separator = '\r';
    else
        return lines;

    size_t start = 0;
    while (start <= listing.size()) {
        size_t end = listing.find(separator, start);
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(start, end - start);
        start = end + 1;
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }),
                   line.end());
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<FtpListLine> ParseFtpListingLines(const std::string& listing)
{
    std::vector<FtpListLine> parsedLines;
    for (const std::string& line : SplitFtpListingLines(listing)) {
        FtpListLine parsed;
        if (line.empty() || !ParseFtpListLine(line, parsed) || parsed.name == "." || parsed.name == "..")
            continue;
        parsedLines.push_back(std::move(parsed));
    }
    return parsedLines;
}

void ParseFtpListing(const std::string& listing, bool withSizes, std::vector<std::string>& entries)
{
    for (const FtpListLine& parsed : ParseFtpListingLines(listing)) {
        if (parsed.isFolder)
            entries.push_back(parsed.name + "/");
        else if (withSizes)
            entries.push_back(parsed.name + " " + parsed.size);
        else
            entries.push_back(parsed.name);
    }
}
