// Typed access to attribute values.
#include "xml/XmlAttribute.h"

#include <charconv>
#include <cstdlib>
#include <cwchar>

wxString XmlTextToString(const void* text, unsigned char form)
{
    if (!text)
        return wxString();
    if (form == XmlTextUtf8)
        return wxString::FromUTF8Unchecked(static_cast<const char*>(text));
    return wxString(static_cast<const wchar_t*>(text));
}

wxString XmlAttribute::GetName() const
{
    return record_ ? XmlTextToString(record_->name, record_->nameForm) : wxString();
}

wxString XmlAttribute::GetValue() const
{
    return record_ ? XmlTextToString(record_->value, record_->valueForm) : wxString();
}

namespace {

// A value read as a number by the narrow or the wide function of the C
// library. UTF-8 that starts with a digit or sign reads as its wide form
// would, without widening it.
template <class Number>
Number ReadNumber(XmlAttributeRecord* record, Number (*narrow)(const char*, char**, int),
                  Number (*wide)(const wchar_t*, wchar_t**, int))
{
    if (!record || !record->value)
        return 0;
    const auto* utf8 = static_cast<const char*>(record->value);
    if (record->valueForm == XmlTextUtf8 && ((utf8[0] >= '0' && utf8[0] <= '9') || utf8[0] == '-' || utf8[0] == '+'))
        return narrow(utf8, nullptr, 10);
    const wchar_t* value = XmlValueOf(record);
    return value ? wide(value, nullptr, 10) : 0;
}

}  // namespace

long XmlAttribute::GetLong() const
{
    return ReadNumber<long>(record_, strtol, wcstol);
}

unsigned long XmlAttribute::GetULong() const
{
    return ReadNumber<unsigned long>(record_, strtoul, wcstoul);
}

bool XmlAttribute::GetBool() const
{
    if (!record_ || !record_->value)
        return false;
    wchar_t c = record_->valueForm == XmlTextUtf8 ? *static_cast<const char*>(record_->value)
                                                   : *static_cast<const wchar_t*>(record_->value);
    return c == L'1' || c == L'T' || c == L'Y' || c == L't' || c == L'y';
}

XmlAttribute& XmlAttribute::SetValue(const wchar_t* text)
{
    if (record_ && text)
        XmlSetString(&record_->value, text, &record_->valueForm);
    return *this;
}

namespace {

// Widens the ASCII digits from begin to end into wide, NUL-terminated.
void WidenDigits(const char* begin, const char* end, wchar_t* wide)
{
    for (; begin != end; ++begin)
        *wide++ = static_cast<unsigned char>(*begin);
    *wide = 0;
}

// std::to_chars: printf's integer forms without its locale and format parsing,
// which writing an event list of many numbers would pay for each.
template <class Integer>
const wchar_t* IntegerText(Integer value, wchar_t (&buffer)[XmlIntegerTextSize])
{
    char narrow[XmlIntegerTextSize];
    WidenDigits(narrow, std::to_chars(narrow, narrow + sizeof narrow - 1, value).ptr, buffer);
    return buffer;
}

}  // namespace

const wchar_t* XmlIntegerText(long value, wchar_t (&buffer)[XmlIntegerTextSize]) { return IntegerText(value, buffer); }

const wchar_t* XmlIntegerText(unsigned long value, wchar_t (&buffer)[XmlIntegerTextSize])
{
    return IntegerText(value, buffer);
}

XmlAttribute& XmlAttribute::SetLong(long value)
{
    wchar_t buffer[XmlIntegerTextSize];
    return SetValue(XmlIntegerText(value, buffer));
}

XmlAttribute& XmlAttribute::SetULong(unsigned long value)
{
    wchar_t buffer[XmlIntegerTextSize];
    return SetValue(XmlIntegerText(value, buffer));
}

XmlAttribute& XmlAttribute::SetDouble(double value)
{
    // std::to_chars is the "%f" form without the locale's decimal separator, and
    // the buffer is large enough for every finite double.
    char narrow[400];
    auto result = std::to_chars(narrow, narrow + sizeof narrow - 1, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return *this;
    wchar_t wide[400];
    WidenDigits(narrow, result.ptr, wide);
    return SetValue(wide);
}
