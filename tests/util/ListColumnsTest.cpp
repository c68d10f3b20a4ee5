// Report lists sized to their content: no entry or header is cut while the
// list has room, and the room left over goes to the stretch column.
#include "util/ListColumns.h"

#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

// The initialiser runs before main, as a GoogleTest environment has to be registered before the
// tests start.
static auto* gui = testsupport::AddWxGuiEnvironment();

namespace {

// The width a column needs to show text whole, as the list draws it.
int NeededWidth(wxListCtrl* list, const wxString& text)
{
    // Measured in the list's own font, so the width holds for this list only.
    return list->GetTextExtent(text).x + 8;
}

TEST(ListColumns, EveryEntryAndHeaderShowsWholeAndTheStretchColumnTakesTheRest)
{
    struct Case {
        const char* name;
        int listWidth;
        std::vector<std::vector<wxString>> rows;  // the header first
    } cases[] = {
        {"meetings", 600,
         {{"Meeting Title", "Time", "Status"},
          {"My Meeting Recording", "12/15/2026 15:00", "Recorded"},
          {"Weekly", "", "Scheduled"}}},
        {"German dates", 420,
         {{"Besprechungstitel", "Zeit", "Status"}, {"Meine Besprechung", "15.12.2026 15:00", "Aufgezeichnet"}}},
        {"empty list: headers", 300, {{"Meeting Title", "Time", "Status"}}},
        {"wider than the list", 200,
         {{"Meeting Title", "Time", "Status"}, {"A meeting title longer than the list is wide", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "list");
        auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(c.listWidth, 200), wxLC_REPORT);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // Proportion 0 without an expand flag keeps the list at the case's width, which the check
        // on the total relies on.
        sizer->Add(list, 0);
        frame->SetSizerAndFit(sizer);
        frame->Show();
        const std::vector<wxString>& header = c.rows[0];
        // Each column starts at 40 pixels, so one that is not refitted fails as soon as its text
        // needs more.
        for (size_t column = 0; column < header.size(); ++column)
            list->InsertColumn(long(column), header[column], wxLIST_FORMAT_LEFT, 40);
        // Row 0 of a case is the header, so its row 1 becomes list item 0. InsertItem fills column
        // 0, SetItem the others.
        for (size_t row = 1; row < c.rows.size(); ++row) {
            const long item = list->InsertItem(long(row - 1), c.rows[row][0]);
            for (size_t column = 1; column < header.size(); ++column)
                list->SetItem(item, long(column), c.rows[row][column]);
        }

        FitListColumns(list, 0);
        int total = 0;
        for (size_t column = 0; column < header.size(); ++column) {
            const int width = list->GetColumnWidth(long(column));
            total += width;
            for (const std::vector<wxString>& row : c.rows)
                EXPECT_GE(width, NeededWidth(list, row[column])) << row[column];
        }
        // Columns wider than the list together only have to show their text whole. Otherwise they
        // must fill the client area exactly: a gap fails, and so does a total between the client
        // width and the list's full width.
        if (total <= c.listWidth) {
            EXPECT_EQ(total, list->GetClientSize().x);
        }
        // The frame owns the list and the sizer, so this releases all three.
        frame->Destroy();
    }
}

}  // namespace
