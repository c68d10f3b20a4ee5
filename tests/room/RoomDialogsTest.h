// Shared helpers of the room dialog tests: pressing a control, running a
// dialog with actions inside its modal loop, reading a folder tree, and the
// FTP folder tree the browser tests list.
#pragma once

#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/dialog.h>
#include <wx/treectrl.h>

namespace roomtest {

// Sends a button click for the control id found below window.
void Click(wxWindow* window, int id);
// Shows the dialog for real and runs act inside its modal loop; the end code.
int ShowAndAct(wxDialog* dialog, std::function<void()> act);
// The texts of item's children, in tree order.
std::vector<std::string> ChildTexts(const wxTreeCtrl* tree, const wxTreeItemId& item);
// The child of item with this text; not ok when there is none.
wxTreeItemId FindChild(const wxTreeCtrl* tree, const wxTreeItemId& item, const std::string& text);
// Creates www/meeting/nmeetings, www/other, pub (empty), v1.2 and two files
// under home; returns home.
std::string MakeFtpTree(const std::string& home);

}  // namespace roomtest
