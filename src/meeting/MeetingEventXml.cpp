#include "meeting/MeetingEventXml.h"

#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"
#include "xml/XmlUtf8.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

namespace eventxml {

namespace {

// The attribute (an empty handle when missing), read as it is stored: a
// parsed file's values are not widened for this.
XmlAttribute AttributeOf(const XmlNode& element, const wchar_t* name) { return XmlAttribute(element.FindAttribute(name)); }

int32_t Clamp32(long n) { return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : int32_t(n); }

// Sets out to the unescaped stored text (a parse's UTF-8 or wide text; empty
// when missing). A list holds thousands of values: each is decoded and
// unescaped in a buffer on the stack (on the heap only when long), so that
// out's own is the one allocation.
void AssignUnescaped(const void* text, unsigned char form, wxString& out)
{
    if (!text) {
        out.clear();
        return;
    }
    const bool utf8 = form == XmlTextUtf8;
    const size_t length = utf8 ? strlen(static_cast<const char*>(text)) : wcslen(static_cast<const wchar_t*>(text));
    // The wide form has no more characters than the UTF-8 has bytes.
    wchar_t small[256];
    std::wstring large;
    wchar_t* buffer = small;
    if (length >= std::size(small)) {
        large.resize(length);
        buffer = large.data();
    }
    size_t decoded = length;
    if (!utf8)
        wmemcpy(buffer, static_cast<const wchar_t*>(text), length);
    else if (!XmlUtf8DecodePart(static_cast<const char*>(text), length, buffer, &decoded))
        decoded = 0;
    out.assign(buffer, XmlUnescapeInPlace(buffer, decoded, false));
}

}  // namespace

XmlNode AppendElement(XmlNode& parent, const wchar_t* name)
{
    XmlNode element = parent.AppendChild(XmlTypeElement);
    element.SetName(name);
    return element;
}

void PutText(XmlNode& element, const wchar_t* name, const wxString& text)
{
    // Most values are plain and go in without a copy.
    if (XmlNeedsEscape(text, false))
        element.AppendAttribute(name, XmlEscape(text, false).wc_str());
    else
        element.AppendAttribute(name, text.wc_str());
}

// The number is formatted first, so that its attribute is made with its value.
void PutNumber(XmlNode& element, const wchar_t* name, long value)
{
    wchar_t digits[XmlIntegerTextSize];
    element.AppendAttribute(name, XmlIntegerText(value, digits));
}

void PutUnsigned(XmlNode& element, const wchar_t* name, unsigned long value)
{
    wchar_t digits[XmlIntegerTextSize];
    element.AppendAttribute(name, XmlIntegerText(value, digits));
}

void PutBool(XmlNode& element, const wchar_t* name, bool value)
{
    element.AppendAttribute(name, value ? L"true" : L"false");
}

void PutCharacterData(XmlNode& element, const wxString& text)
{
    XmlNode child = element.AppendChild(XmlTypeText);
    if (XmlNeedsEscape(text, false))
        child.SetValue(XmlEscape(text, false).wc_str());
    else
        child.SetValue(text.wc_str());
}

bool HasName(const XmlNode& node, const wchar_t* name)
{
    const XmlNodeRecord* record = node.GetRecord();
    return XmlTextEquals(name, record->name, record->nameForm);
}

bool Has(const XmlNode& element, const wchar_t* name) { return element.FindAttribute(name) != nullptr; }

int32_t GetNumber(const XmlNode& element, const wchar_t* name) { return Clamp32(AttributeOf(element, name).GetLong()); }

uint32_t GetUnsigned(const XmlNode& element, const wchar_t* name)
{
    const unsigned long n = AttributeOf(element, name).GetULong();
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

bool GetBool(const XmlNode& element, const wchar_t* name) { return AttributeOf(element, name).GetBool(); }

wxString GetText(const XmlNode& element, const wchar_t* name)
{
    wxString text;
    ReadText(element, name, text);
    return text;
}

void GetText(const XmlNode& element, const wchar_t* name, wxString& out)
{
    if (!ReadText(element, name, out)) out.clear();
}

// The Read forms look the attribute up once.
bool ReadNumber(const XmlNode& element, const wchar_t* name, int32_t& out)
{
    const XmlAttribute attribute = AttributeOf(element, name);
    if (attribute.IsEmpty()) return false;
    out = Clamp32(attribute.GetLong());
    return true;
}

bool ReadUnsigned(const XmlNode& element, const wchar_t* name, uint32_t& out)
{
    if (!Has(element, name)) return false;
    out = GetUnsigned(element, name);
    return true;
}

bool ReadBool(const XmlNode& element, const wchar_t* name, bool& out)
{
    const XmlAttribute attribute = AttributeOf(element, name);
    if (attribute.IsEmpty()) return false;
    out = attribute.GetBool();
    return true;
}

bool ReadText(const XmlNode& element, const wchar_t* name, wxString& out)
{
    XmlAttributeRecord* attribute = element.FindAttribute(name);
    if (!attribute) return false;
    AssignUnescaped(attribute->value, attribute->valueForm, out);
    return true;
}

wxString FirstChildText(const XmlNode& element)
{
    wxString text;
    FirstChildText(element, text);
    return text;
}

void FirstChildText(const XmlNode& element, wxString& out)
{
    const XmlNodeRecord* child = element.GetChild(0).GetRecord();
    AssignUnescaped(child->value, child->valueForm, out);
}

}  // namespace eventxml
