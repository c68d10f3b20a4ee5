// The program's German catalog, as a German user has it, for the lifetime of
// the object; no translation again at its end. Header-only.
#pragma once

#include "support/TestSupport.h"

#include <wx/translation.h>

namespace testsupport {

class GermanCatalog {
public:
    GermanCatalog()
    {
        auto* german = new wxTranslations;
        wxTranslations::Set(german);  // owned by the toolkit from here
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(RuntimeDir() + "/locale"));
        german->SetLanguage("de");
        loaded_ = german->AddCatalog("dravo");
    }
    ~GermanCatalog() { wxTranslations::Set(nullptr); }
    GermanCatalog(const GermanCatalog&) = delete;
    GermanCatalog& operator=(const GermanCatalog&) = delete;

    bool Loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

}  // namespace testsupport
