#include "util/TextUtil.h"

#include "platform/VersionInfo.h"
#include "xml/XmlUtf8.h"

#include <arpa/inet.h>
#include <cstring>
#include <cwchar>
#include <string>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <wx/filename.h>
#include <wx/strconv.h>

void SplitString(const wxString& text, wxArrayString& out, wxChar separator, bool atBlanks, bool keepEmpty)
{
    wxString piece;
    auto flush = [&]() {
        if (!piece.empty() || keepEmpty)
            out.Add(piece);
        piece.clear();
    };
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        wxUniChar c = *it;
        if (c == separator || (atBlanks && c == ' '))
            flush();
        else
            piece += c;
    }
    flush();
}

// Both work in one pass over the wide characters: event lists escape and
// unescape every attribute of thousands of events.
namespace {

// The characters XmlEscape replaces (a line feed only with lineBreaks).
bool IsEscaped(wchar_t c, bool lineBreaks)
{
    return c == L'&' || c == L'\'' || c == L'"' || c == L'<' || c == L'>' || (c == L'\n' && lineBreaks);
}

size_t PlainPrefix(const wchar_t* text, size_t length, bool lineBreaks)
{
    size_t plain = 0;
    while (plain < length && !IsEscaped(text[plain], lineBreaks))
        ++plain;
    return plain;
}

// The characters before the first that XmlUnescape reads as a mark.
size_t UnmarkedPrefix(const wchar_t* text, size_t length, bool lineBreaks)
{
    size_t plain = 0;
    while (plain < length && text[plain] != L'&' && !(text[plain] == L'\\' && lineBreaks))
        ++plain;
    return plain;
}

}  // namespace

wxString XmlEscape(const wxString& text, bool lineBreaks)
{
    const wchar_t* in = text.wc_str();
    const size_t length = text.length();
    const size_t plain = PlainPrefix(in, length, lineBreaks);
    if (plain == length)
        return text;
    std::wstring out(in, plain);
    out.reserve(length + length / 8 + 8);
    for (size_t i = plain; i < length; ++i) {
        switch (wchar_t c = in[i]) {
        case L'&': out += L"&amp;"; break;
        case L'\'': out += L"&apos;"; break;
        case L'"': out += L"&quot;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'\n':
            if (lineBreaks)
                out += L"\\n";
            else
                out += c;
            break;
        default: out += c; break;
        }
    }
    return wxString(out);
}

bool XmlNeedsEscape(const wxString& text, bool lineBreaks)
{
    return PlainPrefix(text.wc_str(), text.length(), lineBreaks) < text.length();
}

wxString XmlUnescape(const wxString& text, bool lineBreaks)
{
    const wchar_t* in = text.wc_str();
    const size_t length = text.length();
    if (UnmarkedPrefix(in, length, lineBreaks) == length)
        return text;
    std::wstring out(in, length);
    out.resize(XmlUnescapeInPlace(out.data(), length, lineBreaks));
    return wxString(out);
}

size_t XmlUnescapeInPlace(wchar_t* text, size_t length, bool lineBreaks)
{
    static const struct {
        const wchar_t* entity;
        size_t length;
        wchar_t c;
    } entities[] = {{L"&gt;", 4, L'>'}, {L"&lt;", 4, L'<'}, {L"&quot;", 6, L'"'}, {L"&apos;", 6, L'\''},
                    {L"&amp;", 5, L'&'}};
    size_t out = UnmarkedPrefix(text, length, lineBreaks);
    for (size_t i = out; i < length; ++i) {
        const wchar_t c = text[i];
        if (c == L'\\' && lineBreaks && i + 1 < length && text[i + 1] == L'n') {
            text[out++] = L'\n';
            ++i;
            continue;
        }
        if (c == L'&') {
            bool decoded = false;
            for (const auto& e : entities) {
                if (length - i >= e.length && wmemcmp(text + i, e.entity, e.length) == 0) {
                    text[out++] = e.c;
                    i += e.length - 1;
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        text[out++] = c;
    }
    return out;
}

wxString JoinPath(const wxString& base, const wxString& relative)
{
    if (relative.empty())
        return base;
    if (base.empty())
        return relative;
    const bool baseSlash = base.Last() == '/';
    const bool relSlash = relative[0] == '/';
    if (baseSlash && relSlash)
        return base + relative.Mid(1);
    if (!baseSlash && !relSlash)
        return base + wxS("/") + relative;
    return base + relative;
}

wxString AddTrailingSlash(const wxString& text)
{
    if (text.EndsWith("/"))
        return text;
    return text + "/";
}

std::string EncodeUrlBytes(const std::string& bytes, UrlEncoding form)
{
    static const char hex[] = "0123456789ABCDEF";
    const char* kept = form == UrlEncoding::Value ? "-._~" : form == UrlEncoding::Path ? "-._~/" : "-_.!~*()';/?:@&=+$,";
    std::string out;
    out.reserve(bytes.size());
    for (const unsigned char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::strchr(kept, c))) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

wxString EncodeUrlText(const wxString& text, UrlEncoding form)
{
    // Every byte of the encoded text is ASCII.
    return wxString::FromAscii(EncodeUrlBytes(text.utf8_string(), form).c_str());
}

int HexDigitValue(wxUniChar::value_type c)
{
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

wxString HexText(const unsigned char* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return wxString::FromAscii(hex.c_str());
}

std::string DecodeUrlBytes(const std::string& text, bool plusIsBlank)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == '%' && i + 2 < text.size();
        const int high = escape ? HexDigitValue(static_cast<unsigned char>(text[i + 1])) : -1;
        const int low = high >= 0 ? HexDigitValue(static_cast<unsigned char>(text[i + 2])) : -1;
        if (low >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += plusIsBlank && text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

namespace {

// Where the login of an address lies: it begins at start, after the scheme's
// "://", and ends with the last "@" before the host ends (at "/", "?" or
// "#"). False when the address holds none.
bool FindUrlLogin(const wxString& url, size_t& start, size_t& at)
{
    const int scheme = url.Find("://");
    if (scheme == wxNOT_FOUND)
        return false;
    start = size_t(scheme) + 3;
    size_t end = start;
    while (end < url.length() && url[end] != '/' && url[end] != '?' && url[end] != '#')
        ++end;
    const int found = url.Mid(start, end - start).Find('@', true);
    if (found == wxNOT_FOUND)
        return false;
    at = start + size_t(found);
    return true;
}

// "%XX" escapes as UTF-8 bytes; a malformed escape, or a text whose escapes
// are no UTF-8, stays as it is.
wxString DecodeUrlText(const wxString& text)
{
    const std::string bytes = DecodeUrlBytes(text.utf8_string(), false);
    const wxString decoded = wxString::FromUTF8(bytes);
    return decoded.empty() && !bytes.empty() ? text : decoded;
}

}  // namespace

wxString StripUrlLogin(const wxString& url)
{
    size_t start = 0, at = 0;
    return FindUrlLogin(url, start, at) ? url.Left(start) + url.Mid(at + 1) : url;
}

bool TakeUrlLogin(wxString& url, wxString& user, wxString& password)
{
    size_t start = 0, at = 0;
    if (!FindUrlLogin(url, start, at))
        return false;
    const wxString login = url.Mid(start, at - start);
    user = DecodeUrlText(login.BeforeFirst(':'));
    password = login.Find(':') == wxNOT_FOUND ? wxString() : DecodeUrlText(login.AfterFirst(':'));
    url = url.Left(start) + url.Mid(at + 1);
    return true;
}

wxString MakeFileName(const wxString& text)
{
    wxString s = text;
    s.Replace(" ", "_");
    s.Replace("/", "_");
    s.Replace("?", "_");
    s.Replace("&", "_");
    s.Replace("\\", "_");
    s.Replace("..", "_");
    s.Replace("<", "[");
    s.Replace(">", "]");
    return s;
}

bool IsUrl(const wxString& text)
{
    static const wchar_t* const prefixes[] = {L"http://", L"www.", L"https://", L"mailto:",
                                              L"ftp://",  L"file://", L"callto:", L"about://"};
    const wxString lower = text.Left(8).Lower();
    for (const wchar_t* p : prefixes) {
        if (lower.StartsWith(p))
            return true;
    }
    return false;
}

wxString LinkifyText(const wxString& text)
{
    wxString result;
    wxArrayString words;
    SplitString(text, words, ' ', false, true);
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            result += ' ';
        wxArrayString parts;
        SplitString(words[i], parts, '\n', false, true);
        for (size_t j = 0; j < parts.size(); ++j) {
            if (j > 0)
                result += '\n';
            const wxString& part = parts[j];
            if (IsUrl(part)) {
                if (part[0] == 'w' || part[0] == 'W')
                    result += "<a href=\"http://" + part + "\">" + part + "</a>";
                else
                    result += "<a href=\"" + part + "\">" + part + "</a>";
            } else {
                result += part;
            }
        }
    }
    return result;
}

void FillPageMarkers(wxString& page, const std::vector<PageMarker>& markers)
{
    const wxString open = wxS("<!--");
    const wxString close = wxS("-->");
    const auto named = [&page](size_t at, size_t length, const char* marker) {
        size_t i = 0;
        for (; i < length && marker[i] != '\0'; ++i)
            if (page[at + i] != wxUniChar(marker[i])) return false;
        return i == length && marker[i] == '\0';
    };
    wxString filled;
    size_t done = 0;
    for (size_t at = page.find(open); at != wxString::npos; at = page.find(open, at)) {
        const size_t end = page.find(close, at + open.length());
        if (end == wxString::npos) break;
        const size_t length = end + close.length() - at;
        const PageMarker* found = nullptr;
        for (const PageMarker& marker : markers) {
            if (named(at, length, marker.marker)) {
                found = &marker;
                break;
            }
        }
        if (!found) {
            at += open.length();
            continue;
        }
        if (filled.empty()) filled.reserve(page.length() + 1024);
        filled.append(page, done, at - done);
        filled += found->text;
        done = at + length;
        at = done;
    }
    if (done == 0) return;
    filled.append(page, done, wxString::npos);
    page.swap(filled);
}

wxString NewlinesToBr(const wxString& text)
{
    wxString s = text;
    s.Replace("\n", "<br>");
    return s;
}

bool NeedsUnicode(const wxString& text)
{
    const wxScopedCharBuffer narrow = text.mb_str(wxConvLibc);
    if (!text.empty() && narrow.length() == 0)
        return true;
    wxString back(narrow.data(), wxConvLibc, narrow.length());
    return back != text;
}

bool IsExactUtf8(const char* data, size_t length)
{
    // The XML checker refuses NUL, as its parser reads NUL-terminated text;
    // here a NUL is a character like any other, so the pieces between NULs
    // are checked one by one (a sequence cut by a NUL is then cut).
    const char* const end = data + length;
    while (data < end) {
        const auto* nul = static_cast<const char*>(memchr(data, 0, end - data));
        const char* stop = nul ? nul : end;
        if (!XmlUtf8Check(data, stop - data)) return false;
        data = nul ? nul + 1 : end;
    }
    return true;
}

wxString TextFromUtf8(const char* data, size_t length)
{
    if (!data || !IsExactUtf8(data, length)) return wxString();
    return wxString::FromUTF8(data, length);
}

wxString TextFromUtf8(const std::string& bytes) { return TextFromUtf8(bytes.data(), bytes.size()); }

bool IsCalendarTime(long long seconds) { return seconds >= -62135596800LL && seconds <= 253402300799LL; }

bool IsUnicodeText(const wxString& text)
{
    for (const wxUniChar c : text) {
        const auto value = static_cast<wxUint32>(c.GetValue());
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    }
    return true;
}

bool ReadVersionInfo(const wxString& path, VersionInfo& info)
{
    return ReadExecutableVersion(path, info);
}

wxString GetDottedAddress(const wxString& host, wxString* parts)
{
    const wxScopedCharBuffer name = host.utf8_str();
    in_addr probe;
    if (inet_aton(name.data(), &probe) != 0) {
        if (parts) {
            wxArrayString pieces;
            SplitString(host, pieces, '.', false, false);
            for (size_t i = 0; i < 4; ++i)
                parts[i] = i < pieces.size() ? pieces[i] : wxString();
        }
        return host;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.data(), nullptr, &hints, &found) != 0 || !found)
        return wxString();
    const auto* addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    unsigned char b[4];
    std::memcpy(b, &addr->sin_addr.s_addr, 4);
    freeaddrinfo(found);
    if (parts) {
        for (int i = 0; i < 4; ++i)
            parts[i] = wxString::Format("%d", b[i]);
    }
    return wxString::Format("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}
