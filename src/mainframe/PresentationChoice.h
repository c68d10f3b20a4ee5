// The Presentations page's choice of presentations; each entry will carry
// its presentation as client data.
#pragma once

#include <wx/choice.h>

class PresentationChoice : public wxChoice {
public:
    using wxChoice::wxChoice;
};
