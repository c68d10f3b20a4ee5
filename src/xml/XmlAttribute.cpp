// Typed access to attribute values.
#include "xml/XmlAttribute.h"

#include <charconv>
#include <cwchar>

wxString XmlAttribute::GetName() const
{
    const wchar_t* name = Name();
    return name ? wxString(name) : wxString();
}

wxString XmlAttribute::GetValue() const
{
    const wchar_t* value = Value();
    return value ? wxString(value) : wxString();
}

long XmlAttribute::GetLong() const
{
    const wchar_t* value = Value();
    return value ? wcstol(value, nullptr, 10) : 0;
}

bool XmlAttribute::GetBool() const
{
    const wchar_t* value = Value();
    if (!value)
        return false;
    wchar_t c = value[0];
    return c == L'1' || c == L'T' || c == L'Y' || c == L't' || c == L'y';
}

XmlAttribute& XmlAttribute::SetValue(const wchar_t* text)
{
    if (record_ && text)
        XmlSetString(&record_->value, text, &record_->valueInPlace);
    return *this;
}

XmlAttribute& XmlAttribute::SetLong(long value)
{
    wchar_t buffer[32];
    swprintf(buffer, 32, L"%ld", value);
    return SetValue(buffer);
}

XmlAttribute& XmlAttribute::SetULong(unsigned long value)
{
    wchar_t buffer[32];
    swprintf(buffer, 32, L"%lu", value);
    return SetValue(buffer);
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
    size_t n = result.ptr - narrow;
    for (size_t i = 0; i < n; ++i)
        wide[i] = static_cast<unsigned char>(narrow[i]);
    wide[n] = 0;
    return SetValue(wide);
}
