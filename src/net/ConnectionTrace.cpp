#include "net/ConnectionTrace.h"

#include "util/Log.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/thread.h>

namespace {

constexpr size_t kMaxPiece = 254;

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (at + i >= text.size() || std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i])
            return false;
    }
    return true;
}

struct Credential {
    const char* prefix;  // lower case
    const char* mask;    // what stands in for the value
};

bool EndsAddress(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '[' || c == ']' || c == '\'' || c == '"';
}

// Replaces the query of every address in the text (a request line's target,
// an address libcurl names in its own messages) with a mask: the site scripts
// take the host's code and new host codes as query arguments.
std::string MaskQueries(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        if (EndsAddress(text[start])) {
            out += text[start++];
            continue;
        }
        size_t end = start;
        while (end < text.size() && !EndsAddress(text[end]))
            ++end;
        const auto mark = size_t(std::find(text.begin() + start, text.begin() + end, '?') - text.begin());
        const std::string before = text.substr(start, std::min(mark, end) - start);
        if (mark < end && ((!before.empty() && before[0] == '/') || before.find("://") != std::string::npos))
            out += before + "?****";
        else
            out.append(text, start, end - start);
        start = end;
    }
    return out;
}

// Replaces the value of every credential line (HTTP and proxy Authorization
// headers, the FTP password command) and every address's query with a mask,
// leaving the rest.
std::string MaskCredentials(const std::string& piece)
{
    std::string text = MaskQueries(piece);
    static const Credential credentials[] = {
        {"authorization:", " ****"}, {"proxy-authorization:", " ****"}, {"pass ", "****"}};
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        for (const Credential& credential : credentials) {
            if (StartsWithNoCase(text, lineStart, credential.prefix)) {
                const size_t valueStart = lineStart + std::char_traits<char>::length(credential.prefix);
                text.replace(valueStart, lineEnd - valueStart, credential.mask);
                lineEnd = valueStart + std::char_traits<char>::length(credential.mask);
                break;
            }
        }
        lineStart = text.find_first_not_of("\r\n", lineEnd);
        if (lineStart == std::string::npos)
            break;
    }
    return text;
}

// UTF-8 text, forgiving a sequence cut at the end; bytes that are not UTF-8
// at all are shown as Latin-1 rather than dropped.
wxString DecodePiece(const std::string& piece)
{
    for (size_t cut = 0; cut < 4 && cut <= piece.size(); ++cut) {
        const wxString text = TextFromUtf8(piece.data(), piece.size() - cut);
        if (!text.empty() || piece.size() == cut)
            return text;
    }
    return wxString(piece.data(), wxConvISO8859_1, piece.size());
}

}  // namespace

wxString FormatTracePiece(int kind, const char* bytes, size_t count)
{
    const char* marker = "";
    switch (kind) {
    case CURLINFO_TEXT: marker = "::"; break;
    case CURLINFO_HEADER_IN: marker = ">>"; break;
    case CURLINFO_HEADER_OUT: marker = "<<"; break;
    case CURLINFO_DATA_IN: return "-> ...";
    case CURLINFO_DATA_OUT: return "<- ...";
    default: break;
    }
    // Masked before it is cut, so a cut can never leave part of a secret.
    std::string piece = MaskCredentials(std::string(bytes ? bytes : "", bytes ? count : 0));
    if (piece.size() > kMaxPiece)
        piece.resize(kMaxPiece);
    return wxString(marker) + DecodePiece(piece);
}

int DebugLog(CURL*, curl_infotype kind, char* bytes, size_t count, void*)
{
    const wxString text = FormatTracePiece(kind, bytes, count);
    if (wxThread::IsMain()) {
        ShowConnectionLog(text, _("Connection Logs"), nullptr);
    } else if (wxTheApp) {
        // The window belongs to the GUI thread: a request on a worker thread
        // hands its pieces over rather than touching it.
        wxTheApp->CallAfter([text] { ShowConnectionLog(text, _("Connection Logs"), nullptr); });
    }
    return 0;
}
