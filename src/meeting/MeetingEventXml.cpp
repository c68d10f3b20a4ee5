#include "meeting/MeetingEventXml.h"

#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <cerrno>
#include <climits>

namespace eventxml {

namespace {

// The attribute (an empty handle when missing), read as it is stored: a
// parsed file's values are not widened for this.
XmlAttribute AttributeOf(const XmlNode& element, const wchar_t* name) { return XmlAttribute(element.FindAttribute(name)); }

}  // namespace

XmlNode AppendElement(XmlNode& parent, const wchar_t* name)
{
    XmlNode element = parent.AppendChild(XmlTypeElement);
    element.SetName(name);
    return element;
}

void PutText(XmlNode& element, const wchar_t* name, const wxString& text)
{
    element.AppendAttribute(name, XmlEscape(text, false).wc_str());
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
    if (XmlNodeRecord* record = child.IsEmpty() ? nullptr : child.GetRecord())
        XmlSetString(&record->value, XmlEscape(text, false).wc_str(), &record->valueForm);
}

bool Has(const XmlNode& element, const wchar_t* name) { return element.FindAttribute(name) != nullptr; }

int32_t GetNumber(const XmlNode& element, const wchar_t* name)
{
    const long n = AttributeOf(element, name).GetLong();
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : int32_t(n);
}

uint32_t GetUnsigned(const XmlNode& element, const wchar_t* name)
{
    const unsigned long n = AttributeOf(element, name).GetULong();
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

bool GetBool(const XmlNode& element, const wchar_t* name) { return AttributeOf(element, name).GetBool(); }

wxString GetText(const XmlNode& element, const wchar_t* name)
{
    return XmlUnescape(AttributeOf(element, name).GetValue(), false);
}

bool ReadNumber(const XmlNode& element, const wchar_t* name, int32_t& out)
{
    if (!Has(element, name)) return false;
    out = GetNumber(element, name);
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
    if (!Has(element, name)) return false;
    out = GetBool(element, name);
    return true;
}

bool ReadText(const XmlNode& element, const wchar_t* name, wxString& out)
{
    if (!Has(element, name)) return false;
    out = GetText(element, name);
    return true;
}

wxString FirstChildText(const XmlNode& element)
{
    return XmlUnescape(element.GetChild(0).GetValue(), false);
}

}  // namespace eventxml
