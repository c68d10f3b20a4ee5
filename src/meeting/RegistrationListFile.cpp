/*
 * Maps registration records to XML and back: each record is one element whose attributes are the
 * form fields, with the two times kept under attribute names of their own. Both directions work on
 * the caller's vector, and reading appends to it without clearing it. The file holds whole seconds
 * and the records milliseconds, so 1700000000500 is written as 1700000000 and loses its half
 * second.
 */
#include "meeting/RegistrationListFile.h"

#include "meeting/MeetingEventXml.h"
#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <cwchar>

namespace {

// Milliseconds written as whole seconds.
void PutSeconds(XmlNode& element, const wchar_t* name, int64_t milliseconds)
{
    element.AppendAttribute(name, wxString::Format("%lld", static_cast<long long>(milliseconds / 1000)).wc_str());
}

}  // namespace

RegistrationListFile::RegistrationListFile(const wxString& path, SiteConnection* site,
                                           std::vector<Registration*>* registrations)
    : XmlFile(path, site, false), registrations_(registrations)
{
}

bool RegistrationListFile::Write(XmlNode& root)
{
    XmlNode list = eventxml::AppendElement(root, L"registrationlist");
    for (const Registration* r : *registrations_) {
        XmlNode element = eventxml::AppendElement(list, L"registration");
        // A time of -1 is not set: its attribute is left out, and Read then keeps the default.
        if (r->submitTime != -1) PutSeconds(element, L"submittime", r->submitTime);
        if (r->meetingTime != -1) PutSeconds(element, L"meetingtime", r->meetingTime);
        for (size_t i = 0; i < r->names.size() && i < r->values.size(); ++i)
            eventxml::PutText(element, r->names[i].wc_str(), r->values[i]);
    }
    return true;
}

bool RegistrationListFile::Read(XmlNode& root)
{
    const XmlNode list = root.FindElement(L"registrationlist");
    for (unsigned i = 0; i < list.GetChildCount(); ++i) {
        const XmlNode node = list.GetChild(i);
        if (node.GetType() != XmlTypeElement) continue;
        Registration* r = new Registration;
        // The record joins the vector before its attributes are read, so it has its owner from the
        // start.
        registrations_->push_back(r);
        for (auto it = node.AttributesBegin(); it != node.AttributesEnd(); ++it) {
            const wxString name = it->GetName();
            const wxString value = XmlUnescape(it->GetValue(), false);
            if (name == "submittime" || name == "meetingtime") {
                const long long seconds = wcstoll(value.wc_str(), nullptr, 10);
                // Text that does not start with a number parses as 0 and leaves the time at -1.
                // The range is checked before the multiplication by 1000.
                if (seconds > 0 && IsCalendarTime(seconds)) (name == "submittime" ? r->submitTime : r->meetingTime) = seconds * 1000;
            } else {
                r->names.Add(name);
                r->values.Add(value);
            }
        }
    }
    return true;
}
