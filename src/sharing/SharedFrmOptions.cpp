// The sharing frame's options: capture rate and quality, the attendees' view
// size, the screen resolution while sharing, the window chooser with the
// three area modes, and the "/ShareFrame" settings.
#include "sharing/SharedFrm.h"

#include "meeting/MeetingEventDrawing.h"
#include "platform/ProgramLayout.h"
#include "platform/MenuItemWeight.h"
#include "sharing/ShareToolsDlg.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"

#include <wx/bmpbuttn.h>
#include <wx/confbase.h>
#include <wx/icon.h>
#include <wx/settings.h>

namespace {

// Holds the user's sharing choices in fields and capture controls, and carries each change on to
// the menu, the screen and the server. LoadSettings only fills fields; ApplySettings then acts on
// them, using the same setters as the menu handlers. Handlers that change the view, the resolution
// or the area first take the guard on busy_ and return at once when another holds it. Area changes
// set the rectangle and the mode first and call UpdateServerRect last. SetResolution and
// ChooseSharingWindow suspend capture through notCapturing and afterwards put back the value they
// found.
constexpr const char* kSettingsGroup = "/ShareFrame";
constexpr const char* kResolutionProgram = "trovamel";
constexpr int kMaxWindowEntries = 99;
constexpr size_t kMaxTitleLength = 40;
constexpr size_t kCutTitleLength = 37;
// The chooser pops up this far from the toolbar's window button.
constexpr int kChooserOffsetX = 12;
constexpr int kChooserOffsetY = 24;

// In this array and the next two, an entry's position is the setting's value, so the order must
// stay as it is.
const int kRefreshIds[3] = {ID_SHARE_REFRESH_LOW, ID_SHARE_REFRESH_MEDIUM, ID_SHARE_REFRESH_HIGH};
const int kQualityIds[3] = {ID_SHARE_QUALITY_LOW, ID_SHARE_QUALITY_MEDIUM, ID_SHARE_QUALITY_HIGH};
const int kResolutionIds[3] = {ID_SHARE_RESOLUTION_ORIGINAL, ID_SHARE_RESOLUTION_1024, ID_SHARE_RESOLUTION_800};
// The first entry is only a placeholder for the original resolution: OnResolution takes that size
// from savedWidth_ and savedHeight_ instead.
const wxSize kResolutionSizes[3] = {{0, 0}, {1024, 768}, {800, 600}};

// Reads an integer key when it is there; nothing is written.
void ReadKey(wxConfigBase& store, const char* key, int& field)
{
    // The field is written only after a successful read, so a missing key leaves the value it
    // already had.
    long value = 0;
    if (store.Read(key, &value))
        field = int(value);
}

void ReadKey(wxConfigBase& store, const char* key, bool& field)
{
    bool value = false;
    if (store.Read(key, &value))
        field = value;
}

// 0 and 2 stand, anything else becomes the middle setting.
int LowMediumHigh(int value)
{
    return value == 0 || value == 2 ? value : 1;
}

}  // namespace

// Without a store or the settings group, the present values stand and the result is still true.
bool NSharedFrm::LoadSettings(wxConfigBase* store)
{
    // Entering a missing group would make it.
    if (!store || !store->HasGroup(kSettingsGroup))
        return true;
    // The path is state of the store itself, so it is put back at the end for the store's other
    // users.
    const wxString path = store->GetPath();
    store->SetPath(kSettingsGroup);
    // ReadKey needs plain int references, so these two go through locals, seeded with the current
    // values in case a key is missing.
    int refreshRate = controls_.refreshRate, quality = controls_.imageQuality;
    ReadKey(*store, "PenSize", penSize_);
    ReadKey(*store, "PenColor", penColour_);
    ReadKey(*store, "PenStyle", penStyle_);
    ReadKey(*store, "ShowTool", showToolbar_);
    ReadKey(*store, "ShowHelp", showHelp_);
    ReadKey(*store, "FullScreen", wholeScreen_);
    ReadKey(*store, "RefreshRate", refreshRate);
    ReadKey(*store, "Quality", quality);
    ReadKey(*store, "Resolution", resolution_);
    controls_.refreshRate = refreshRate;
    controls_.imageQuality = quality > 2 ? 2 : quality;
    store->SetPath(path);
    return true;
}

bool NSharedFrm::SaveSettings(wxConfigBase* store)
{
    if (!store)
        return true;
    const wxString path = store->GetPath();
    store->SetPath(kSettingsGroup);
    store->Write("PenSize", long(penSize_));
    store->Write("PenColor", long(penColour_));
    store->Write("PenStyle", long(penStyle_));
    store->Write("ShowTool", showToolbar_);
    store->Write("ShowHelp", showHelp_);
    store->Write("FullScreen", wholeScreen_);
    store->Write("RefreshRate", long(controls_.refreshRate.load()));
    store->Write("Quality", long(controls_.imageQuality.load()));
    store->Write("Resolution", long(resolution_));
    store->SetPath(path);
    return true;
}

// Brings pen, menu, screen and area into line with the fields, whether they were loaded or still
// hold their initial values.
void NSharedFrm::ApplySettings()
{
    ApplyPen();
    // The setters index their id arrays unchecked, so a stored value must be brought into 0 to 2
    // first. A stored rate of 7 becomes 1; a stored quality of 7 was already cut to 2 on loading
    // and stays 2.
    SetRefreshRate(LowMediumHigh(controls_.refreshRate));
    SetQuality(LowMediumHigh(controls_.imageQuality));
    if (resolution_ == 1 || resolution_ == 2) {
        menu_->Check(kResolutionIds[resolution_], true);
        SetResolution(kResolutionSizes[resolution_].x, kResolutionSizes[resolution_].y);
    } else if (resolution_ == 0) {
        // The original resolution needs only its menu mark; no program is run to set it.
        menu_->Check(ID_SHARE_RESOLUTION_ORIGINAL, true);
    }
    if (ViewScale(viewSize_) >= 0)
        menu_->Check(ID_SHARE_VIEW_FIRST + viewSize_, true);
    menu_->Check(ID_SHARE_SHOW_TOOLBAR, showToolbar_);
    menu_->Check(ID_SHARE_REMOTE_NONE, true);
    menu_->Enable(ID_SHARE_REMOTE_USER, !remoteUserId_.empty());
    menu_->Enable(ID_SHARE_REMOTE_CONTROL, !relayServer_.empty() && !relayClient_.empty());
    // This comes last because SetResolution may have changed the screen, and ShareEntireScreen
    // reads the size anew.
    if (wholeScreen_)
        ShareEntireScreen();
}

void NSharedFrm::SetRefreshRate(int rate)
{
    controls_.refreshRate = rate;
    menu_->Check(kRefreshIds[rate], true);
}

void NSharedFrm::SetQuality(int quality)
{
    controls_.imageQuality = quality;
    menu_->Check(kQualityIds[quality], true);
}

void NSharedFrm::OnRefreshRate(wxCommandEvent& event)
{
    for (int rate = 0; rate < 3; ++rate)
        if (kRefreshIds[rate] == event.GetId())
            SetRefreshRate(rate);
}

void NSharedFrm::OnQuality(wxCommandEvent& event)
{
    for (int quality = 0; quality < 3; ++quality)
        if (kQualityIds[quality] == event.GetId())
            SetQuality(quality);
}

void NSharedFrm::OnViewSize(wxCommandEvent& event)
{
    ReentryGuard guard(busy_);
    if (!guard.Acquired())
        return;
    menu_->Check(event.GetId(), true);
    // The entry's offset from the first view id is the stored value; ApplySettings adds it back to
    // find the entry to check.
    viewSize_ = event.GetId() - ID_SHARE_VIEW_FIRST;
    SetViewEvent view(ViewScale(viewSize_));
    PostMeetingEvent(view);
}

void NSharedFrm::OnResolution(wxCommandEvent& event)
{
    ReentryGuard guard(busy_);
    if (!guard.Acquired())
        return;
    for (int resolution = 0; resolution < 3; ++resolution) {
        if (kResolutionIds[resolution] != event.GetId())
            continue;
        menu_->Check(event.GetId(), true);
        resolution_ = resolution;
        const wxSize size = resolution == 0 ? wxSize(savedWidth_, savedHeight_) : kResolutionSizes[resolution];
        SetResolution(size.x, size.y);
    }
}

// Runs the helper program with capture suspended, then fits the area to the new screen. The result
// is false when the program fails.
bool NSharedFrm::SetResolution(int width, int height)
{
    // Both ways out restore this value, so a share that was not capturing before does not start
    // to.
    const bool wasNotCapturing = controls_.notCapturing;
    controls_.notCapturing = true;
    const std::string found = FindHelperProgram(kResolutionProgram);
    wxArrayString args;
    args.Add(found.empty() ? wxString(kResolutionProgram) : wxString::FromUTF8(found.c_str()));
    // The comma belongs to the first argument: 1024 by 768 is passed as "1024," and "768".
    args.Add(wxString::Format("%d,", width));
    args.Add(wxString::Format("%d", height));
    // A size the program could not set leaves the screen as it was, so the
    // area stays where it is.
    if (RunProgram(args, 1) != 0) {
        controls_.notCapturing = wasNotCapturing;
        return false;
    }
    // A whole-screen share takes the new size and a rectangular area returns to its standard size,
    // centred. With a shared window the area is left alone.
    if (wholeScreen_) {
        CenterShareArea(width, height);
        UpdateServerRect();
    } else if (!sharedWindow_) {
        CenterShareArea(kAreaWidth, kAreaHeight);
        UpdateServerRect();
    }
    controls_.notCapturing = wasNotCapturing;
    return true;
}

// Leaves resolution_ as it is, so settings saved afterwards still hold the user's choice.
void NSharedFrm::RestoreResolution()
{
    if (resolution_ != 0)
        SetResolution(savedWidth_, savedHeight_);
}

wxString NSharedFrm::MenuLabelText(const wxString& text)
{
    wxString label = text;
    for (wxString::iterator c = label.begin(); c != label.end(); ++c)
        if (*c < ' ' || *c == 0x7f)
            *c = ' ';  // a tab would start an accelerator
    // A single ampersand would mark a mnemonic; "R&D" becomes "R&&D" and is displayed as "R&D".
    label.Replace("&", "&&");
    return label;
}

// Cuts before MenuLabelText doubles ampersands, so no pair is split. A title of 40 characters
// stays whole; one of 41 becomes its first 37 and three dots.
wxString NSharedFrm::WindowMenuLabel(const wxString& title)
{
    return MenuLabelText(title.length() > kMaxTitleLength ? title.Left(kCutTitleLength) + "..." : title);
}

// The caller owns the menu. Building it also refills windowList_, whose indexes the window entries
// carry in their ids.
wxMenu* NSharedFrm::MakeWindowMenu()
{
    wxMenu* menu = new wxMenu;
    menu->AppendCheckItem(ID_SHARE_AREA, _("Rectangular Area"));
    menu->AppendCheckItem(ID_SHARE_ENTIRE_SCREEN, _("Entire Screen"));
    menu->AppendSeparator();
    if (wholeScreen_)
        menu->Check(ID_SHARE_ENTIRE_SCREEN, true);
    else if (!sharedWindow_)
        menu->Check(ID_SHARE_AREA, true);

    const wxSize screen = ScreenSize();
    wxArrayString titles;
    windowList_.clear();
    ListTopLevelWindows(titles, windowList_, 0, 0, screen.x, screen.y, this);
    const int count = std::min<int>(int(windowList_.size()), kMaxWindowEntries);
    for (int i = 0; i < count; ++i) {
        wxMenuItem* item = new wxMenuItem(menu, ID_SHARE_WINDOW_FIRST + i, WindowMenuLabel(titles[i]));
        wxIcon icon;
        if (GetWindowIcon(windowList_[i], icon))
            item->SetBitmap(icon);
        menu->Append(item);
        if (windowList_[i] == sharedWindow_)
            SetMenuItemBold(item);
    }
    return menu;
}

void NSharedFrm::ChooseSharingWindow()
{
    HideTip();
    const bool wasNotCapturing = controls_.notCapturing;
    if (!wasNotCapturing)
        SetCaptureStatus(kPaused);
    // PopupMenu returns only after the menu has closed, so the menu can be deleted at the end of
    // this method.
    std::unique_ptr<wxMenu> menu(MakeWindowMenu());
    const wxPoint button = toolbar_->WindowButton()->GetPosition();
    PopupMenu(menu.get(), button.x + kChooserOffsetX, button.y + kChooserOffsetY);
    controls_.notCapturing = wasNotCapturing;
    if (state_ == kSharing)
        SetCaptureStatus(-1);
}

// The rectangular mode has no flag of its own: it is in force when wholeScreen_ is false and
// sharedWindow_ is 0.
void NSharedFrm::OnRectangularArea(wxCommandEvent&)
{
    ReentryGuard guard(busy_);
    if (!guard.Acquired())
        return;
    sharedWindow_ = 0;
    CenterShareArea(kAreaWidth, kAreaHeight);
    wholeScreen_ = false;
    UpdateServerRect();
}

// Takes no guard itself, as ApplySettings calls it directly; OnEntireScreen takes it for the menu.
void NSharedFrm::ShareEntireScreen()
{
    const wxSize screen = ScreenSize();
    SetShareArea(0, 0, screen.x, screen.y);
    wholeScreen_ = true;
    sharedWindow_ = 0;
    UpdateServerRect();
}

void NSharedFrm::OnEntireScreen(wxCommandEvent&)
{
    ReentryGuard guard(busy_);
    if (guard.Acquired())
        ShareEntireScreen();
}

void NSharedFrm::OnSharingWindow(wxCommandEvent& event)
{
    ReentryGuard guard(busy_);
    if (!guard.Acquired())
        return;
    // Reverses the numbering of MakeWindowMenu: the third window listed has the first window id
    // plus 2, which gives index 2.
    const int index = event.GetId() - ID_SHARE_WINDOW_FIRST;
    if (index < 0 || index >= int(windowList_.size()))
        return;  // from an outdated list
    const wxSize screen = ScreenSize();
    sharedWindow_ = windowList_[size_t(index)];
    ActivateWindow(sharedWindow_);
    const wxRect r = GetWindowRectangle(sharedWindow_);
    sharedframe::FrameRect area{r.x, r.y, r.width, r.height};
    // A window may reach past the screen's edges, so its rectangle is clamped to the screen before
    // it becomes the area.
    sharedframe::ClampRect(area, 0, screen.x, 0, screen.y);
    wholeScreen_ = false;
    SetShareArea(area.x, area.y, area.width, area.height);
    UpdateServerRect();
}
