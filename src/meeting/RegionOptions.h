// The choices of the state and country fields of registration pages: fixed
// tables of form value and shown name, in the order the pages list them.
// Codes repeat (one code may stand for several names).
#pragma once

#include <cstddef>
#include <wx/string.h>

struct RegionOption {
    const char* code;
    const char* name;
};

constexpr size_t kStateOptionCount = 97;
constexpr size_t kCountryOptionCount = 260;
extern const RegionOption StateOptions[kStateOptionCount];
extern const RegionOption CountryOptions[kCountryOptionCount];

// The option lists of registration pages ("<option ...>" lines), empty until
// the first registration page builds them; kept for the whole run.
wxString& StateOptionText();
wxString& CountryOptionText();
