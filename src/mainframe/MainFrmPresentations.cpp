// The Presentations page: the presentations of the entered room loaded from
// its site, the slides view with its two styles and navigation, the import of
// a new presentation and its upload, and deletion here and on the site.
#include "mainframe/MainFrm.h"

#include <memory>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "mainframe/MainFrmIds.h"
#include "mainframe/MainToolBar.h"
#include "mainframe/PresentationChoice.h"
#include "mainframe/ThumbnailGrid.h"
#include "meeting/PresentationFolder.h"
#include "meeting/PresentationItem.h"
#include "meeting/PresentationTransfer.h"
#include "meeting/SlideImport.h"
#include "net/SiteFailure.h"
#include "net/SitePrompts.h"
#include "room/NRoomDlg.h"
#include "room/RoomDialogs.h"
#include "util/FileDialogs.h"
#include "util/Log.h"
#include "util/ReportBox.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"

using namespace mainframe_ids;

namespace {

// The slides folder of the room and the site's shared one beside the rooms.
const char kRoomSlides[] = "nslides";
// Type of the presentations in the site's shared slides folder.
constexpr int kSharedPresentation = 3;

// Points the room's connection at another address while it lives.
class SiteAddressSwitch {
public:
    // Keeps the connection's present address in old_ before the body replaces it, so the
    // destructor can put it back however the block is left, an early return or an exception
    // included.
    SiteAddressSwitch(SiteConnection& site, const wxString& url) : site_(site), old_(site.GetSiteUrl())
    {
        site_.SetSiteUrl(url);
    }
    ~SiteAddressSwitch() { site_.SetSiteUrl(old_); }
    // A copy would restore the old address a second time, perhaps over one set in between, so
    // copying is ruled out.
    SiteAddressSwitch(const SiteAddressSwitch&) = delete;
    SiteAddressSwitch& operator=(const SiteAddressSwitch&) = delete;

private:
    // Held by reference: the connection has to outlive the switch, which writes to it once more on
    // destruction.
    SiteConnection& site_;
    wxString old_;
};

// One slides folder of the room's site at its current address: every listed
// "{id}.xml" downloaded into its local folder and added to the choice. A
// refused login asks for the site's login; a folder the site has not made yet
// holds none. A listed name that is no presentation id of this program is
// skipped with a log line. A presentation that cannot be loaded is reported
// and ends the folder. False, with the cause reported, when the listing fails.
bool LoadPresentationFolder(NRoomDlg& room, const wxString& folder, int type, PresentationChoice& choice)
{
    SiteConnection& site = room.GetSite();
    wxArrayString names;
    if (!room.WithSiteLogin([&] { return site.ScriptListDir(names, folder, ".xml", 0); })) {
        // The test goes by the reply's text, so an absent folder counts as an empty one and the
        // caller carries on as after a successful listing.
        if (site.GetReplyText().StartsWith("ERROR: folder not found"))
            return true;
        ReportErrorText(SiteFailureMessage(site.GetHttp(), site.GetSiteUrl(),
                                           wxString::Format(_("Couldn't list directory '%s'"), folder),
                                           site.GetReplyText()));
        return false;
    }
    for (const wxString& name : names) {
        wxString id;
        if (!PresentationIdFromFileName(name, id)) {
            Log("Skipped '%s' in '%s': not a presentation file.", name, folder);
            continue;
        }
        auto item = std::make_unique<PresentationItem>();
        item->id = id;
        item->origin = type;
        if (!DownloadPresentation(site, *item, folder, id, folder + "/" + name)) {
            ReportError(_("Couldn't load presentation from %s."), name);
            // The unfinished item is freed by its unique_ptr. Entries added earlier stay in the
            // choice, and the function still returns true, since only a failed listing counts as
            // failure.
            break;
        }
        // The label is copied out first because the order in which arguments are evaluated is not
        // fixed: with both in one call, release() could empty the pointer before presentationName
        // is read through it.
        const wxString label = item->presentationName;
        choice.AddPresentation(label, item.release());
    }
    return true;
}

// True for the site files of presentation id: "{id}.xml", "{id}_{n}.{ext}"
// and "{id}_{n}.prv.{ext}". The listing filters by a part of the name only,
// which would also give the files of every id that contains this one.
bool IsPresentationSiteFile(const wxString& name, const wxString& id)
{
    if (name == id + ".xml")
        return true;
    wxString rest;
    if (!name.StartsWith(id + "_", &rest))
        return false;
    // For id "7" the name "7_12.prv.jpg" leaves rest "12.prv.jpg": digits stops at 2 on the dot,
    // the extension "prv.jpg" loses its "prv." and "jpg" passes. "17_1.jpg" already fails the
    // prefix test, and "7_a.jpg" fails here with no digits.
    size_t digits = 0;
    while (digits < rest.length() && wxIsdigit(rest[digits]))
        ++digits;
    if (digits == 0 || digits >= rest.length() || rest[digits] != '.')
        return false;
    wxString extension = rest.Mid(digits + 1);
    if (extension.StartsWith("prv."))
        extension = extension.Mid(4);
    if (extension.empty())
        return false;
    // Letters and digits only, so a second dot rules a name out: "7_1.jpg.bak" gives the extension
    // "jpg.bak" and is not taken for a file of presentation 7.
    for (wxUniChar c : extension) {
        if (!wxIsalnum(c))
            return false;
    }
    return true;
}

}  // namespace

void NMainFrm::RefreshPresentations()
{
    wxBusyCursor busy;
    // The selection is kept as a position, not as a presentation id: if the site's list changed
    // meanwhile, the same position may hold another presentation. With position 4 selected and
    // only 3 entries loaded, the first one is selected instead.
    const int selected = presentationChoice->GetSelection();
    // The views go first because the grid works on the thumbnails of an item in the choice, and
    // the entries are deleted next.
    ClearSlidesView();
    while (presentationChoice->GetCount() > 0)
        presentationChoice->Delete(0);
    NRoomDlg* room = GetRoom(-1);
    if (room && room->entered)
        LoadPresentations(room, presentationChoice);
    const int count = static_cast<int>(presentationChoice->GetCount());
    if (selected >= 0 && selected < count)
        presentationChoice->SetSelection(selected);
    else if (count > 0)
        presentationChoice->SetSelection(0);
    // Cleared whether or not the loading succeeded, as the result of LoadPresentations is not used
    // here. ImportPresentationFile reads this flag to decide whether to load before it adds an
    // entry.
    slidesStale = false;
    FillSlidesView();
}

// Adds to the choice without emptying it, so the caller clears it beforehand. True needs both
// listings to succeed; a single presentation that could not be loaded does not make it false.
bool NMainFrm::LoadPresentations(NRoomDlg* room, PresentationChoice* choice)
{
    wxBusyCursor busy;
    SiteConnection& site = room->GetSite();
    const bool roomLoaded = LoadPresentationFolder(*room, kRoomSlides, kRoomPresentation, *choice);
    // The shared folder lies beside the room folders: its slides are reached
    // from the site's address, as the site's scripts take no path out of the
    // folder they serve. It is not tried after the room's failed: it would
    // fail the same way, and ask or report twice.
    bool sharedLoaded = false;
    if (roomLoaded) {
        // The switch lives for this block only, so the room's own address is back before the
        // method returns and later calls reach the room's folder again.
        SiteAddressSwitch siteRoot(site, room->GetSiteURL());
        sharedLoaded = LoadPresentationFolder(*room, kRoomSlides, kSharedPresentation, *choice);
    }
    return roomLoaded && sharedLoaded;
}

void NMainFrm::ClearSlidesView()
{
    slidesList->DeleteAllItems();
    slidesGrid->Clear();
}

void NMainFrm::FillSlidesView()
{
    const bool any = presentationChoice->GetCount() > 0;
    for (int id : {ID_TOOL_DELETE_PRESENTATION, ID_TOOL_ICON_VIEW, ID_TOOL_LIST_VIEW})
        slidesToolBar->EnableTool(id, any);
    EnableItems({ID_DELETE}, any);
    if (!any) {
        slidesToolBar->EnableTool(ID_TOOL_PREVIOUS_SLIDE, false);
        slidesToolBar->EnableTool(ID_TOOL_NEXT_SLIDE, false);
    }
    // Without a selected presentation the views are left as they are. RefreshPresentations and
    // DeletePresentation therefore empty them before they call this method.
    PresentationItem* item = presentationChoice->GetSelectedPresentation();
    if (!item)
        return;
    presentationsPage->Freeze();
    FillSlideRows(*item);
    presentationsPage->Thaw();
}

// Fills the list and the grid together, whichever is visible, so that a row number means the same
// slide in both and ShowSlidesAs can carry the selection over. The item's titles must reach as far
// as its slide count.
void NMainFrm::FillSlideRows(PresentationItem& item)
{
    slidesList->DeleteAllItems();
    wxArrayString labels;
    for (int i = 0; i < item.GetSlideCount(); ++i) {
        labels.Add(wxString::Format(_("Slide %d"), i + 1));
        slidesList->InsertItem(i, labels.Last(), 0);
        slidesList->SetItem(i, 1, item.titles[i]);
    }
    // The grid is handed the address of the item's thumbnails, so the item must stay alive until
    // the grid is cleared or given other items.
    slidesGrid->SetItems(&item.thumbnails, labels);
    // The widths are fitted to the contents, so this has to follow the inserting of the rows.
    for (int column = 0; column < slidesList->GetColumnCount(); ++column)
        slidesList->SetColumnWidth(column, wxLIST_AUTOSIZE);
}

long NMainFrm::GetSelectedSlide() const
{
    if (slidesAsIcons)
        return slidesGrid->GetSelection();
    return slidesList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void NMainFrm::SelectSlideRow(long row)
{
    if (slidesAsIcons) {
        slidesGrid->Select(row);
        slidesGrid->EnsureVisible(row);
        return;
    }
    // A negative row means no selection, which is what GetSelectedSlide gives when no list row is
    // selected: ShowSlidesAs passes that on, and the list then drops a selection left from before.
    if (row < 0) {
        const long selected = slidesList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (selected >= 0)
            slidesList->SetItemState(selected, 0, wxLIST_STATE_SELECTED);
        return;
    }
    // Focus moves along with the selection, so the list's focused row does not stay behind on the
    // old slide.
    slidesList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    slidesList->EnsureVisible(row);
}

wxWindow* NMainFrm::GetSlidesView() const
{
    if (slidesAsIcons)
        return slidesGrid;
    return slidesList;
}

void NMainFrm::ShowSlidesAs(bool icons)
{
    // Read before slidesAsIcons changes, because GetSelectedSlide asks the view that the flag
    // names. SelectSlideRow goes by the same flag and so has to come after the change.
    const long selected = GetSelectedSlide();
    presentationsPage->Freeze();
    slidesAsIcons = icons;
    slidesGrid->Show(icons);
    slidesList->Show(!icons);
    presentationsPage->Layout();
    SelectSlideRow(selected);
    presentationsPage->Thaw();
}

// With three slides, row 0 leaves only Next enabled, row 2 only Previous and row 1 both; a single
// slide enables neither. The count comes from the list even in icon view, since the list is filled
// in both styles.
void NMainFrm::UpdateSlideTools(long row)
{
    if (row < 0) {
        slidesToolBar->EnableTool(ID_TOOL_NEXT_SLIDE, false);
        slidesToolBar->EnableTool(ID_TOOL_PREVIOUS_SLIDE, false);
        return;
    }
    slidesToolBar->EnableTool(ID_TOOL_PREVIOUS_SLIDE, row > 0);
    slidesToolBar->EnableTool(ID_TOOL_NEXT_SLIDE, row < slidesList->GetItemCount() - 1);
}

void NMainFrm::OnPresentationSelected(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    FillSlidesView();
}

// Takes no ReentryGuard, unlike the handlers around it: OnIconView and OnListView hold the guard
// while they select a row, and a guarded handler would drop an event raised during that time and
// leave the tools unset.
void NMainFrm::OnSlideSelected(wxListEvent& event)
{
    UpdateSlideTools(event.GetIndex());
    if (infoPanel->IsShown())
        UpdateInformation(event.GetIndex(), _("Presentations"));
}

void NMainFrm::OnSlideDeselected(wxListEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    slidesToolBar->EnableTool(ID_TOOL_PREVIOUS_SLIDE, false);
    slidesToolBar->EnableTool(ID_TOOL_NEXT_SLIDE, false);
}

void NMainFrm::OnSlideActivated(wxListEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    ShowSlide(static_cast<int>(event.GetIndex()));
}

void NMainFrm::MoveSlideSelection(int step)
{
    // The row is read first, then both tools go off. They are not set again here: that is left to
    // UpdateSlideTools when the selection of the new row is announced. A target outside the list
    // changes no selection.
    const long row = GetSelectedSlide();
    slidesToolBar->EnableTool(ID_TOOL_PREVIOUS_SLIDE, false);
    slidesToolBar->EnableTool(ID_TOOL_NEXT_SLIDE, false);
    const long target = row + step;
    if (target < 0 || target >= slidesList->GetItemCount())
        return;
    SelectSlideRow(target);
    GetSlidesView()->SetFocus();
}

void NMainFrm::OnPreviousSlide(wxCommandEvent&)
{
    MoveSlideSelection(-1);
}

void NMainFrm::OnNextSlide(wxCommandEvent&)
{
    MoveSlideSelection(1);
}

void NMainFrm::OnSlidesKeyDown(wxListEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_UP:
        // The tool's state serves as the range check: UpdateSlideTools has turned Previous off on
        // the first slide and Next off on the last, so a key does no more than the matching button
        // would.
        if (slidesToolBar->GetToolEnabled(ID_TOOL_PREVIOUS_SLIDE))
            MoveSlideSelection(-1);
        break;
    case WXK_RIGHT:
    case WXK_DOWN:
        if (slidesToolBar->GetToolEnabled(ID_TOOL_NEXT_SLIDE))
            MoveSlideSelection(1);
        break;
    default:
        break;
    }
    // The list moves its selection only through the tools above.
    event.Veto();
}

void NMainFrm::OnIconView(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    ShowSlidesAs(true);
}

void NMainFrm::OnListView(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    ShowSlidesAs(false);
}

// A negative index stands for the selected presentation. The local folder goes first, then the
// site's files if asked for, and the entry last, because the steps before it still read the item.
void NMainFrm::DeletePresentation(int index, bool confirm, bool fromSite)
{
    if (index < 0)
        index = presentationChoice->GetSelection();
    PresentationItem* item = presentationChoice->GetPresentation(index);
    if (!item)
        return;
    const wxString name = item->presentationName;
    if (confirm &&
        ShowMessageBox(wxString::Format(_("Do you want to delete the presentation '%s'"), name),
                       wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION, this) != wxOK)
        return;
    DeleteDirectoryTree(item->id, wxString());
    NRoomDlg* room = GetRoom(-1);
    // Nothing comes back from the site's deletion: its failures are reported there, and the
    // presentation leaves the choice all the same.
    if (fromSite && room && room->entered)
        DeletePresentationFromSite(*item, name, *room);

    // Must come before the entry is deleted, as the grid may still use this item's thumbnails.
    // From the next line on, item is not to be used.
    ClearSlidesView();
    presentationChoice->Delete(index);
    const int count = static_cast<int>(presentationChoice->GetCount());
    if (count == 0) {
        presentationChoice->SetSelection(wxNOT_FOUND);
    } else {
        // The entry that moved into the freed place is selected, or the new last one: deleting
        // index 2 of 3 leaves 2 entries and selects 1, deleting index 0 selects the new 0.
        presentationChoice->SetSelection(index < count ? index : count - 1);
    }
    FillSlidesView();
}

// Only presentations from the room's own folder are deleted on the site; one from the shared
// folder disappears here and remains there for other rooms.
void NMainFrm::DeletePresentationFromSite(const PresentationItem& item, const wxString& name, NRoomDlg& room)
{
    if (item.origin != kRoomPresentation)
        return;
    SiteConnection& site = room.GetSite();
    wxArrayString listed;
    if (!site.ScriptListDir(listed, kRoomSlides, item.id, 0)) {
        ReportError(_("Couldn't list directory '%s'"), kRoomSlides);
        return;
    }
    wxArrayString files;
    for (const wxString& file : listed) {
        // The listing for id "7" may also hold "17.xml", which belongs to another presentation, so
        // each name is checked in full before it is marked for deletion.
        if (IsPresentationSiteFile(file, item.id))
            files.Add(file);
    }
    const int count = static_cast<int>(files.size());
    if (count == 0)
        return;
    std::unique_ptr<SiteProgress> progress =
        GetSitePrompts().OpenProgress(_("Progress"), wxString::Format(_("Deleting '%s'..."), name), count);
    for (int i = 0; i < count; ++i) {
        // Cancelling stops before the next file; what was already deleted stays deleted. A file
        // that cannot be deleted is reported and the loop goes on with the rest.
        if (progress && !progress->Update(i))
            break;
        if (!site.RmFile(wxString(kRoomSlides) + "/" + files[i], false))
            ReportError(_("Couldn't delete file '%s'."), files[i]);
    }
    if (progress)
        progress->Update(count);
}

void NMainFrm::OnDeletePresentation(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    DeletePresentation(-1, true, true);
}

void NMainFrm::OnImportPresentation(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const bool imported = ImportPresentationFile(wxString());
    AnswerPresentationCommand(imported);
}

// An empty path asks the user for a file. True means imported and uploaded as well; after a failed
// upload the new entry is taken out again, so the choice never keeps a presentation that is only
// here.
bool NMainFrm::ImportPresentationFile(const wxString& path)
{
    wxBusyCursor busy;
    NRoomDlg* room = GetRoom(-1);
    if (!room)
        return false;
    // Reloading empties the choice, so a pending reload has to happen before the new entry is
    // added rather than after it.
    if (slidesStale)
        RefreshPresentations();

    wxString file = path;
    if (file.empty()) {
        // Slides are read as a series named by their extension, so JPEG slides are ".jpg" ones.
        const wxString filter =
            FileTypeFilter(_("Presentations") + " (*.ppt;*.pptx;*.pps;*.ppsx;*.odp)",
                           {"ppt", "pptx", "pps", "ppsx", "odp"}) +
            "|" + FileTypeFilter(_("JPEG slides (*.jpg)"), {"jpg"}) + "|" +
            FileTypeFilter(_("Flash slides (*.swf)"), {"swf"});
        wxFileDialog dialog(this, _("Select File"), wxEmptyString, wxEmptyString, filter,
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        file = ChosenFile(dialog);
        if (file.empty())
            return false;
    }

    // A step that fails says its cause; the import's own line joins it in one box.
    ReportGather reports;
    // Owned here until the slides are ready, so the failing return below frees it without further
    // care.
    auto item = std::make_unique<PresentationItem>();
    wxString localFolder;
    int result = ImportPresentation(file, localFolder, *item, this);
    if (result == kImportDone)
        result = ProcessPresentationSlides(localFolder, *item, this);
    // Results other than kImportFailed end the import without a line of its own, but the clean-up
    // below runs for them too.
    if (result != kImportDone) {
        if (result == kImportFailed)
            reports.Fail(wxString::Format(_("Couldn't import '%s'"), file));
        // Whatever the kind of file, a half-made presentation folder goes.
        if (!localFolder.empty() && wxFileName::DirExists(localFolder)) {
            // DeleteDirectoryTree takes the name and its parent apart: "/tmp/slides/ab" becomes
            // "ab" and "/tmp/slides/". This relies on localFolder having no separator at its end,
            // with which the name would be empty.
            const wxFileName folder(localFolder);
            DeleteDirectoryTree(folder.GetFullName(), folder.GetPath(wxPATH_GET_SEPARATOR));
        }
        return false;
    }

    PresentationItem* added = item.release();
    const int index = presentationChoice->AddPresentation(added->presentationName, added);
    // The new entry is made the selected one before the upload, so that DeletePresentation(-1,
    // ...) below removes exactly this presentation: its folder, what had reached the site, and its
    // entry.
    presentationChoice->SetSelection(index);
    const int upload = UploadImportedPresentation(*added, localFolder, *room);
    if (upload != 0) {
        // Only a failure is reported, not a cancel. The name is read before the deletion that
        // follows, after which added no longer points to a usable item.
        if (upload == 2)
            reports.Fail(wxString::Format(_("Couldn't upload '%s'"), added->presentationName));
        DeletePresentation(-1, false, true);
        return false;
    }
    const int page = notebook->FindPage(presentationsPage);
    if (page != wxNOT_FOUND && notebook->GetSelection() != page) {
        notebook->SetSelection(page);
        QueuePageChanged();
    }
    FillSlidesView();
    if (meetingRunning && sharingMode != 3)
        ShowSlide(0);
    return true;
}

// Gives 0 when uploaded, 1 when cancelled and 2 when it failed. The cancel is tested first, so an
// upload stopped halfway gives 1 whatever its count says.
int NMainFrm::UploadImportedPresentation(PresentationItem& item, const wxString& localFolder, NRoomDlg& room)
{
    bool cancelled = false;
    const int uploaded = UploadPresentation(room.GetSite(), this, kRoomSlides, item.id, item.slideType, localFolder,
                                            item.slideName, item.GetSlideCount(), cancelled);
    // Set even when the upload was cancelled or failed: DeletePresentationFromSite passes over
    // other origins, and the caller's clean-up would then leave files on the site.
    item.origin = kRoomPresentation;
    if (cancelled)
        return 1;
    return uploaded > 0 ? 0 : 2;
}

void NMainFrm::RemoveTemporaryPresentations()
{
    // Runs from the end because a deletion moves later entries down: going forward over entries 1
    // and 2, deleting 1 would bring the other to position 1 and the loop would step past it.
    for (int i = static_cast<int>(presentationChoice->GetCount()) - 1; i >= 0; --i) {
        const PresentationItem* item = presentationChoice->GetPresentation(i);
        if (item && item->origin == kMeetingPresentation)
            DeletePresentation(i, false, false);
    }
}
