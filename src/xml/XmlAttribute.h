// Handle on one attribute record of a node tree, with typed reading and setting.
// The handle owns nothing; it is valid as long as the tree it points into.
#pragma once

#include <wx/string.h>

#include "xml/XmlTree.h"

// A record's name or value as a string, read from its UTF-8 without widening
// it into the record; empty when missing.
wxString XmlTextToString(const void* text, unsigned char form);

// Room for the decimal form of any 64-bit integer and its NUL.
constexpr size_t XmlIntegerTextSize = 24;
// The decimal form of value as printf's "%ld" / "%lu" writes it (no grouping,
// whatever the locale), written into buffer; returns buffer.
const wchar_t* XmlIntegerText(long value, wchar_t (&buffer)[XmlIntegerTextSize]);
const wchar_t* XmlIntegerText(unsigned long value, wchar_t (&buffer)[XmlIntegerTextSize]);

class XmlAttribute {
public:
    explicit XmlAttribute(XmlAttributeRecord* record = nullptr) : record_(record) {}
    virtual ~XmlAttribute() = default;

    XmlAttributeRecord* GetRecord() const { return record_; }
    // True when the handle refers to no attribute.
    bool IsEmpty() const { return record_ == nullptr; }

    // The stored texts; null when the handle or the text is missing.
    const wchar_t* Name() const { return record_ ? XmlNameOf(record_) : nullptr; }
    const wchar_t* Value() const { return record_ ? XmlValueOf(record_) : nullptr; }
    // Copies of the stored texts; empty when missing.
    wxString GetName() const;
    wxString GetValue() const;

    // The value as a decimal number (leading digits count); 0 when missing.
    long GetLong() const;
    unsigned long GetULong() const;
    // True when the value begins with 1, t, T, y or Y.
    bool GetBool() const;

    // Setters do nothing on an empty handle or a missing text.
    XmlAttribute& SetValue(const wchar_t* text);
    XmlAttribute& SetValue(const wxString& text) { return SetValue(text.wc_str()); }
    XmlAttribute& SetLong(long value);
    XmlAttribute& SetULong(unsigned long value);
    // Six decimals, always with a decimal point whatever the locale.
    XmlAttribute& SetDouble(double value);

private:
    XmlAttributeRecord* record_;
};
