// A meeting's registration list on the site ("registrationlist" of
// "registration" elements, one attribute per form field). GUI thread only.
#pragma once

#include "meeting/Registration.h"
#include "net/XmlFile.h"

#include <vector>

class RegistrationListFile : public XmlFile {
public:
    // registrations (not owned) is written from, or receives one new record per
    // entry read; the records belong to the array's owner.
    RegistrationListFile(const wxString& path, SiteConnection* site, std::vector<Registration*>* registrations);

    bool Write(XmlNode& root) override;
    bool Read(XmlNode& root) override;

private:
    std::vector<Registration*>* registrations_;
};
