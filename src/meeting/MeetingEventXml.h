// Attribute and element helpers shared by the event bodies. Every text written
// is escaped and read back unescaped (plain values pass unchanged, so lists
// written before texts were escaped still read). Numbers are 32-bit values of
// the stored form: a longer number read from a file is held at the nearest limit.
#pragma once

#include "xml/XmlNode.h"

#include <cstdint>
#include <wx/string.h>

namespace eventxml {

// Appends an element named name to parent.
XmlNode AppendElement(XmlNode& parent, const wchar_t* name);
void PutText(XmlNode& element, const wchar_t* name, const wxString& text);
void PutNumber(XmlNode& element, const wchar_t* name, long value);
void PutUnsigned(XmlNode& element, const wchar_t* name, unsigned long value);
void PutBool(XmlNode& element, const wchar_t* name, bool value);
// Appends a character-data child holding the escaped text.
void PutCharacterData(XmlNode& element, const wxString& text);

// Whether the node's name is name, read in place.
bool HasName(const XmlNode& node, const wchar_t* name);
bool Has(const XmlNode& element, const wchar_t* name);
// Always-read forms: 0, false or empty when the attribute is missing.
int32_t GetNumber(const XmlNode& element, const wchar_t* name);
uint32_t GetUnsigned(const XmlNode& element, const wchar_t* name);
bool GetBool(const XmlNode& element, const wchar_t* name);
wxString GetText(const XmlNode& element, const wchar_t* name);
// The same set into out: the toolkit's strings are copied, not moved, on
// assignment, and a list sets thousands.
void GetText(const XmlNode& element, const wchar_t* name, wxString& out);
// Only-when-present forms: out is set and true returned only when the attribute exists.
bool ReadNumber(const XmlNode& element, const wchar_t* name, int32_t& out);
bool ReadUnsigned(const XmlNode& element, const wchar_t* name, uint32_t& out);
bool ReadBool(const XmlNode& element, const wchar_t* name, bool& out);
bool ReadText(const XmlNode& element, const wchar_t* name, wxString& out);
// The unescaped value of the element's first child (empty when it has none).
wxString FirstChildText(const XmlNode& element);
void FirstChildText(const XmlNode& element, wxString& out);

}  // namespace eventxml
