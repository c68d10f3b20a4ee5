// One poll or quiz question as the poll editor keeps it and a question event carries it.
#pragma once

#include <cstdint>
#include <wx/arrstr.h>
#include <wx/string.h>

struct PollQuestion {
    int32_t id = 0;
    wxString name;        // the question's name in the poll editor; never sent
    wxString text;
    wxArrayString choices;  // answer texts in order (the editor offers up to five)
    int32_t correct = 0;  // index of the correct answer
};
