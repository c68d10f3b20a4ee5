// The face names the room's web pages may use: every installed face but the
// vertical ("@"), system, terminal, fixed and generic family names.
#pragma once

#include <wx/arrstr.h>
#include <wx/fontenum.h>

class FontLister : public wxFontEnumerator {
public:
    // Keeps acceptable names in faces, as enumerated; always goes on.
    bool OnFacename(const wxString& faceName) override;

    wxArrayString faces;
};
