// The Presentations page's choice of presentations. Each entry owns the
// presentation it shows: deleting the entry (Delete, Clear or the control's
// destruction) deletes its PresentationItem.
#pragma once

#include <wx/choice.h>

struct PresentationItem;

class PresentationChoice : public wxChoice {
public:
    using wxChoice::wxChoice;

    // Appends an entry labelled label that takes over item; returns its index.
    int AddPresentation(const wxString& label, PresentationItem* item);
    // The presentation of entry index; null when there is no such entry.
    PresentationItem* GetPresentation(int index) const;
    // The presentation of the selected entry; null when none is selected.
    PresentationItem* GetSelectedPresentation() const { return GetPresentation(GetSelection()); }
};
