#include "meeting/MeetingEventXml.h"

#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <cerrno>
#include <climits>
#include <cwchar>

namespace eventxml {

namespace {

const wchar_t* ValueOf(const XmlNode& element, const wchar_t* name)
{
    XmlAttributeRecord* record = element.FindAttribute(name);
    return record ? XmlAttribute(record).Value() : nullptr;
}

int32_t ToNumber(const wchar_t* value)
{
    if (!value) return 0;
    const long long n = wcstoll(value, nullptr, 10);
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : int32_t(n);
}

uint32_t ToUnsigned(const wchar_t* value)
{
    if (!value) return 0;
    const unsigned long long n = wcstoull(value, nullptr, 10);
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

bool ToBool(const wchar_t* value)
{
    if (!value) return false;
    const wchar_t c = value[0];
    return c == L'1' || c == L't' || c == L'T' || c == L'y' || c == L'Y';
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
    element.AppendAttribute(name, XmlEscape(text, false).wc_str());
}

void PutNumber(XmlNode& element, const wchar_t* name, long value) { element.AppendAttribute(name, L"").SetLong(value); }

void PutUnsigned(XmlNode& element, const wchar_t* name, unsigned long value)
{
    element.AppendAttribute(name, L"").SetULong(value);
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

int32_t GetNumber(const XmlNode& element, const wchar_t* name) { return ToNumber(ValueOf(element, name)); }

uint32_t GetUnsigned(const XmlNode& element, const wchar_t* name) { return ToUnsigned(ValueOf(element, name)); }

bool GetBool(const XmlNode& element, const wchar_t* name) { return ToBool(ValueOf(element, name)); }

wxString GetText(const XmlNode& element, const wchar_t* name)
{
    const wchar_t* value = ValueOf(element, name);
    return value ? XmlUnescape(value, false) : wxString();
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
    const XmlNode child = element.GetChild(0);
    return child.Value() ? XmlUnescape(child.Value(), false) : wxString();
}

}  // namespace eventxml
