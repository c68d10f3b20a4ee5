// Text, path and URL helpers shared by the whole program. All are pure
// functions on the toolkit's strings, safe on any thread.
#pragma once

#include <string>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

struct VersionInfo;

// Appends the pieces of text to out. A piece ends at every separator, at every
// blank when atBlanks is set, and at the end; empty pieces are kept only with
// keepEmpty.
void SplitString(const wxString& text, wxArrayString& out, wxChar separator, bool atBlanks, bool keepEmpty);

// Escapes & ' " < > as entities and, with lineBreaks, line feeds as "\n".
wxString XmlEscape(const wxString& text, bool lineBreaks);
// Whether XmlEscape changes text: false for the plain values that most are.
bool XmlNeedsEscape(const wxString& text, bool lineBreaks);
// The inverse of XmlEscape.
wxString XmlUnescape(const wxString& text, bool lineBreaks);
// The same over the length characters at text, in place (the result is never
// longer); returns the new length. For a reader that decodes into a buffer of
// its own: no string is made.
size_t XmlUnescapeInPlace(wchar_t* text, size_t length, bool lineBreaks);

// Joins a folder path or URL and a relative part with exactly one "/".
wxString JoinPath(const wxString& base, const wxString& relative);
// The text with a "/" at its end ("/" for an empty text).
wxString AddTrailingSlash(const wxString& text);
// What a percent-encoding keeps as it is besides ASCII letters and digits.
enum class UrlEncoding {
    Value,  // a query value: the RFC 3986 unreserved marks "-._~"
    Path,   // a path in a URL: those and "/"
    Link,   // a whole link: the marks "-_.!~*()'" and the reserved ";/?:@&=+$,"
};
// The text's UTF-8 bytes, the kept characters unchanged and every other byte
// as "%XX" (a blank as "%20", a character beyond ASCII by its UTF-8 bytes).
wxString EncodeUrlText(const wxString& text, UrlEncoding form = UrlEncoding::Value);
// The same for bytes that need not be UTF-8.
std::string EncodeUrlBytes(const std::string& bytes, UrlEncoding form = UrlEncoding::Value);
// Every "%XX" escape as its byte; a malformed escape stays as it is. With
// plusIsBlank a "+" is a blank, as a server's form parser reads a query.
std::string DecodeUrlBytes(const std::string& text, bool plusIsBlank);
// The value of a hexadecimal digit of either case (a character's code), -1
// for any other character.
int HexDigitValue(wxUniChar::value_type c);
// The bytes as lower-case hexadecimal digits, two for each.
wxString HexText(const unsigned char* bytes, size_t count);
// The URL without a "user:password@" part before its host; an "@" in its
// path or query stays.
wxString StripUrlLogin(const wxString& url);
// Takes a login written into an address ("http://user:pass@host/..."): url
// loses it and user and password receive it, percent-escapes decoded (UTF-8).
// False, with nothing changed, when the address holds no login.
bool TakeUrlLogin(wxString& url, wxString& user, wxString& password);
// The text with blanks, "/", "?", "&", "\", ".." made "_", "<" "[" and ">" "]".
wxString MakeFileName(const wxString& text);
// True when the text begins (any case) with a link prefix such as "http://" or "www.".
bool IsUrl(const wxString& text);
// The text with every link made an HTML anchor; blanks and line feeds kept.
wxString LinkifyText(const wxString& text);
// The text with every line feed replaced by "<br>".
wxString NewlinesToBr(const wxString& text);
// A page marker such as "<!--MEETING_TITLE-->" (ASCII) and the text put in its place.
struct PageMarker {
    const char* marker;
    wxString text;
};
// Puts each listed marker's text in place of every occurrence of the marker,
// in one pass over the page; the texts put in are not searched again, and
// markers the list does not name stay.
void FillPageMarkers(wxString& page, const std::vector<PageMarker>& markers);
// True when the C library's current multibyte encoding cannot carry the text.
bool NeedsUnicode(const wxString& text);

// True when the bytes are exactly UTF-8: no broken or overlong sequence, no
// surrogate, no value past U+10FFFF; a NUL byte is a character here. The same
// check as XmlUtf8Check, which refuses NUL. The toolkit's own decoder lets the last
// two through, and such a character then cannot be written back.
bool IsExactUtf8(const char* data, size_t length);
// The text of UTF-8 bytes from outside the program; the empty text when they
// are not exactly UTF-8.
wxString TextFromUtf8(const char* data, size_t length);
wxString TextFromUtf8(const std::string& bytes);
// True for seconds since 1970 between the years 1 and 9999: a time read from
// a file or reply outside them is damage (and its milliseconds, or the
// toolkit's date of it, would not fit 64 bits).
bool IsCalendarTime(long long seconds);
// True when every character of the text is a Unicode scalar value (no
// surrogate, nothing past U+10FFFF), whatever decoder made it.
bool IsUnicodeText(const wxString& text);

// Reads an executable's version strings; false, with info unchanged, when it has none.
bool ReadVersionInfo(const wxString& path, VersionInfo& info);

// The dotted IPv4 address of a host name (the host itself when it already is
// one), or an empty text when it cannot be resolved. parts, when given, points
// to four strings that receive the four numbers.
wxString GetDottedAddress(const wxString& host, wxString* parts = nullptr);
