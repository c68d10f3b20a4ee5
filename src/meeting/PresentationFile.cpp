/*
 * Saves a presentation record as XML attributes and slide elements, and fills a record from the
 * same layout. One table pairs attribute names with record fields and drives both directions, so
 * Write and Read stay in step. Titles and descriptions are parallel lists joined by index. Read
 * appends to them, so the record should come with empty lists, and it must outlive this object,
 * which holds it by reference.
 */
#include "meeting/PresentationFile.h"

#include "meeting/PresentationItem.h"
#include "util/TextUtil.h"
#include "xml/XmlNode.h"

namespace {

// Every value is escaped: id and slide type are plain names in files this
// program writes, so escaping leaves them unchanged there, but a hand-made or
// foreign record must not be able to break the file.
struct PresentationAttribute {
    const wchar_t* name;
    wxString PresentationItem::*field;
};

// A row added here is both written and read; origin, the slide size and the thumbnails have no row
// and so are not stored.
const PresentationAttribute kAttributes[] = {
    {L"id", &PresentationItem::id},
    {L"presentationName", &PresentationItem::presentationName},
    {L"slideName", &PresentationItem::slideName},
    {L"slideType", &PresentationItem::slideType},
};

wxString Escape(const wxString& text) { return XmlEscape(text, false); }
wxString Unescape(const wxString& text) { return XmlUnescape(text, false); }

void AppendText(XmlNode& element, const wxString& text)
{
    element.AppendChild(XmlTypeText).SetValue(text.wc_str());
}

}  // namespace

PresentationFile::PresentationFile(const wxString& path, const wxString& folder, PresentationItem& record)
    : XmlFile(path, nullptr, false), folder_(folder), record_(record)
{
}

PresentationFile::PresentationFile(const wxString& path, SiteConnection* site, PresentationItem& record)
    : XmlFile(path, site, false), record_(record)
{
}

bool PresentationFile::Write(XmlNode& root)
{
    XmlNode presentation = root.AppendChild(XmlTypeElement);
    presentation.SetName(L"presentation");
    for (const PresentationAttribute& a : kAttributes)
        presentation.AppendAttribute(a.name, Escape(record_.*a.field).wc_str());
    for (size_t i = 0; i < record_.titles.size(); ++i) {
        XmlNode slide = presentation.AppendChild(XmlTypeElement);
        slide.SetName(L"slide");
        slide.AppendAttribute(L"title", Escape(record_.titles[i]).wc_str());
        XmlNode description = slide.AppendChild(XmlTypeElement);
        description.SetName(L"description");
        // Descriptions may run short of titles: with 3 titles and 1 description, slides 2 and 3
        // get an empty description element. Descriptions beyond the last title are not written.
        const wxString text = i < record_.descriptions.size() ? Escape(record_.descriptions[i]) : wxString();
        if (!text.empty())
            AppendText(description, text);
    }
    return true;
}

bool PresentationFile::Read(XmlNode& root)
{
    XmlNode presentation = root.FindElement(L"presentation");
    if (presentation.IsEmpty())
        return true;
    for (const PresentationAttribute& a : kAttributes) {
        // An absent attribute leaves the field as the caller set it, such as an id filled in
        // beforehand.
        if (XmlAttributeRecord* attribute = presentation.FindAttribute(a.name))
            record_.*a.field = Unescape(XmlAttribute(attribute).GetValue());
    }
    for (auto slide = presentation.ChildrenBegin(); slide != presentation.ChildrenEnd(); ++slide) {
        if (slide->GetType() != XmlTypeElement || slide->GetName() != "slide")
            continue;
        XmlAttributeRecord* title = slide->FindAttribute(L"title");
        // Each slide adds exactly one title and one description, even if empty, so an index means
        // the same slide in both lists.
        record_.titles.Add(title ? Unescape(XmlAttribute(title).GetValue()) : wxString());
        wxString text;
        for (auto part = slide->ChildrenBegin(); part != slide->ChildrenEnd(); ++part) {
            // Write leaves an empty description without a child, so the count is checked before
            // the first child is asked for.
            if (part->GetType() == XmlTypeElement && part->GetName() == "description" && part->GetChildCount() > 0)
                text += Unescape(part->GetChild(0).GetValue());
        }
        record_.descriptions.Add(text);
    }
    return true;
}
