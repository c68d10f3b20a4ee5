// The site-profile wizard itself, its first page and its settings page; the
// address and FTP pages are in NSiteProfileWizAccess.cpp.
#include "room/NSiteProfileWiz.h"

#include "net/LocalSite.h"
#include "options/SiteLoginCheck.h"
#include "room/RoomPictures.h"
#include "room/SiteProfileWizControls.h"
#include "util/Shell.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

// Builds a wizard whose four pages all edit one profile held by the wizard, and lets the user move
// on only when what that profile still needs has been entered. Each page reaches the profile
// through WizardProfile, which relies on the page being a direct child of the wizard. On the way
// forward a page first writes its controls into the profile, then OnPageChanging judges the
// profile and may veto the step. On the last page that includes a login test on the site. Create
// must have made the pages before Run looks for the first one.
wxIMPLEMENT_DYNAMIC_CLASS(NSiteProfileWiz, wxWizard);
wxIMPLEMENT_DYNAMIC_CLASS(WSPage, wxWizardPageSimple);
wxIMPLEMENT_DYNAMIC_CLASS(WSPage3, wxWizardPageSimple);

wxBEGIN_EVENT_TABLE(NSiteProfileWiz, wxWizard)
    EVT_WIZARD_HELP(wxID_ANY, NSiteProfileWiz::OnHelp)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(WSPage, wxWizardPageSimple)
    EVT_BUTTON(WSPage::ID_HELP, WSPage::OnHelpClick)
wxEND_EVENT_TABLE()

NSiteProfileWiz::NSiteProfileWiz() : profile_(wxString()) {}

NSiteProfileWiz::NSiteProfileWiz(wxWindow* parent, wxWindowID id, const wxPoint& pos) : profile_(wxString())
{
    Create(parent, id, pos);
}

bool NSiteProfileWiz::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos)
{
    // The help button is made inside wxWizard::Create, so the extra style has to be set before
    // that call.
    SetExtraStyle(GetExtraStyle() | wxWIZARD_EX_HELPBUTTON);
    wxWizard::Create(parent, id, _("Meeting Web Site"), GetRoomPicture("img/wiztest2.xpm"), pos);
    // The array only fixes the order of the pages; the wizard owns them as their parent window and
    // deletes them.
    wxWizardPageSimple* pages[] = {new WSPage(this), new WSPage1(this), new WSPage2(this), new WSPage3(this)};
    // The page area grows to the largest page in its sizer, so the wizard does not change size
    // from page to page.
    for (wxWizardPageSimple* page : pages)
        GetPageAreaSizer()->Add(page);
    // Four pages give three links (0-1, 1-2, 2-3). The last page has no next one, which makes its
    // forward button Finish.
    for (size_t i = 0; i + 1 < std::size(pages); ++i)
        wxWizardPageSimple::Chain(pages[i], pages[i + 1]);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &NSiteProfileWiz::OnPageChanging, this);
    return true;
}

void NSiteProfileWiz::OnPageChanging(wxWizardEvent& event)
{
    // Going on, the page's values have been taken: a profile that cannot
    // reach a site is not finished (going back is always allowed).
    if (!event.GetDirection())
        return;
    wxString missing;
    // The event carries the page being left, and the page classes are siblings, so each cast
    // matches one page only. The first page asks for nothing and leaves the text empty, which
    // means that nothing is missing.
    if (wxDynamicCast(event.GetPage(), WSPage1))
        missing = profile_.HasFolderAddress() ? wxString() : _("the Web address of the meeting folder");
    else if (wxDynamicCast(event.GetPage(), WSPage2) || wxDynamicCast(event.GetPage(), WSPage3))
        missing = profile_.MissingFields(true);
    if (missing.empty()) {
        // The login test runs on the last page alone, and only once the fields are complete. A
        // veto here keeps the wizard open on that page.
        if (wxDynamicCast(event.GetPage(), WSPage3) && !CheckLoginBeforeFinish())
            event.Veto();
        return;
    }
    ShowCaptionedMessageBox(wxString::Format(_("Please enter:\n%s"), missing), _("Message"), wxOK | wxICON_WARNING, this);
    event.Veto();
}

bool NSiteProfileWiz::CheckLoginBeforeFinish()
{
    // A second Finish pressed while the test lets the toolkit run waits for
    // the first one's answer.
    ReentryGuard guard(checking_);
    // False makes the caller veto this second Finish, so the wizard stays open until the first
    // test has ended.
    if (!guard.Acquired())
        return false;
    wxBusyCursor busy;
    const SiteLoginCheck check = CheckSiteLogin(this, profile_, true);
    // Cancel stops the Finish that started the test.
    if (check.error.empty())
        return !check.cancelled;
    const wxString question =
        check.error + "\n\n" + _("The site profile does not work as entered. Finish it anyway?");
    // No is the default button, so pressing Enter by habit does not finish with a failing profile;
    // any answer but Yes returns to the page.
    return ShowMessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxYES;
}

// Finds the first page by its class among the wizard's children, which also include its buttons,
// then runs modally from there. Without a Create before it there is no such child and the result
// is false.
bool NSiteProfileWiz::Run()
{
    for (wxWindow* child : GetChildren()) {
        if (auto* first = wxDynamicCast(child, WSPage))
            return RunWizard(first);
    }
    return false;
}

void NSiteProfileWiz::OnHelp(wxWizardEvent&)
{
    OpenUrlOrFile(helpUrl_, true, false);
}

// The cast is unchecked: pass the page itself, not a control inside it, and only a page whose
// parent is this wizard. The result is a reference, so what a page writes lands directly in the
// wizard's profile.
FtpProfile& WizardProfile(wxWindow* page)
{
    return static_cast<NSiteProfileWiz*>(page->GetParent())->GetProfile();
}

// The button is not yet in a sizer; the caller places it. Its click travels up to the page, whose
// event table tells the buttons apart by id.
wxBitmapButton* AddHelpButton(wxWindow* parent, wxWindowID id)
{
    auto* button = new wxBitmapButton(parent, id, GetRoomPicture("img/question2.xpm"));
    // Tab goes from a field straight to the next one; the mouse still reaches the button.
    button->DisableFocusFromKeyboard();
    button->SetCanFocus(false);
    return button;
}

void ShowHelpText(wxWindow* parent, const wxString& text)
{
    ShowMessageBox(text, wxOK | wxICON_INFORMATION, parent);
}

WSPage::WSPage(wxWizard* parent) : wxWizardPageSimple(parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxGROW | wxALL, kWizardBorder);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Follow these steps to set up your Web site for meetings.")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, kWizardBorder);
    row->AddStretchSpacer();
    row->Add(AddHelpButton(this, ID_HELP), 0, wxALIGN_CENTER_VERTICAL | wxALL, kWizardBorder);
    top->Add(new wxStaticText(this, wxID_STATIC, _("1. Create a directory on your Web site for meetings.\n(e.g. meeting)")),
             0, wxALIGN_LEFT | wxALL, kWizardBorder);
    // A newcomer without a web host can have a site on this computer.
    localSiteNote = new wxStaticText(this, wxID_STATIC, wxString());
    top->Add(localSiteNote, 0, wxALIGN_LEFT | wxALL, kWizardBorder);
    // Filled before Fit, so that the page's size counts the note.
    ShowLocalSiteNote();
    top->Fit(this);
}

void WSPage::ShowLocalSiteNote()
{
    // Only the command that starts the local site sets it up; a program
    // without that command beside it says nothing of it, and one that runs
    // beside the site names its profile instead.
    const wxString command = LocalSiteCommand();
    const int port = LocalSitePort();
    wxString note;
    // The port is probed only when there is one. A running site wins over the command; with
    // neither, the note stays empty.
    if (port > 0 && LoopbackPortAnswers(port))
        note = wxString::Format(_("No Web site of your own yet? A meeting site runs on this computer at "
                                  "'http://127.0.0.1:%d/': choose the site profile '%s' to try meetings there."),
                                port, _("Local meeting site"));
    else if (!command.empty())
        note = wxString::Format(_("No Web site of your own yet? To try meetings on this computer, quit the program "
                                  "and start it with the command %s: it makes a meeting site here and offers its "
                                  "profile."),
                                command);
    localSiteNote->SetLabel(note);
    // Wrap breaks the label's present text, so it must follow SetLabel. The width is in
    // DPI-independent pixels.
    localSiteNote->Wrap(FromDIP(420));
    // A hidden label takes no room in the sizer, so an empty note leaves no gap.
    localSiteNote->Show(!note.empty());
}

bool WSPage::TransferDataToWindow()
{
    ShowLocalSiteNote();
    // This must come after ShowLocalSiteNote, which shows the label again whenever it has text.
    // The Layout below then closes or opens the note's space.
    if (WizardProfile(this).HasFolderAddress())
        localSiteNote->Hide();
    Layout();
    return wxWizardPageSimple::TransferDataToWindow();
}

void WSPage::OnHelpClick(wxCommandEvent&)
{
    ShowHelpText(this, _("Your Web site needs to support PHP. Files reach it in one of two modes:\n"
                         "script mode, through the meeting scripts of a site prepared for it (no FTP account);\n"
                         "FTP mode, with an FTP account. See Help for details."));
}

namespace {

// Adds two cells, a label and a list, which fill one row of the two-column grid. The list starts
// without a selection; SelectValue makes it later.
wxChoice* AddSettingRow(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label, wxWindowID id,
                        const wxArrayString& entries, const wxString& tip)
{
    grid->Add(new wxStaticText(parent, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, kWizardBorder);
    auto* list = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, entries);
    list->SetToolTip(tip);
    grid->Add(list, 0, wxGROW | wxALL, kWizardBorder);
    return list;
}

// Selects the entry that equals value; the first for an empty value. A value
// that is not in the list (an imported profile may hold one) is added to it,
// so that reading the page back does not lose it.
void SelectValue(wxChoice* list, const wxString& value)
{
    if (value.empty()) {
        list->SetSelection(0);
        return;
    }
    // The match is case-sensitive: 'PHP' does not match 'php', so it is appended behind 'php' and
    // 'php4' and selected at index 2.
    int at = list->FindString(value, true);
    if (at == wxNOT_FOUND)
        at = list->Append(value);
    list->SetSelection(at);
}

}  // namespace

WSPage3::WSPage3(wxWizard* parent) : wxWizardPageSimple(parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, _("4. Make changes to the settings if necessary.")), 0,
             wxALIGN_LEFT | wxALL, kWizardBorder);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Settings"));
    top->Add(box, 0, wxGROW | wxALL, kWizardBorder);
    auto* grid = new wxFlexGridSizer(2, 0, kWizardBorder);
    box->Add(grid, 0, wxGROW | wxALL, kWizardBorder);
    wxWindow* inBox = box->GetStaticBox();
    // The order of entries matters in all three lists, since SelectValue takes entry 0 for an
    // empty profile value: 'index.html', 'php' and the translated 'Default'.
    const char* pages[] = {"index.html", "index.htm"};
    defaultPageList = AddSettingRow(inBox, grid, _("Default Web page:"), ID_DEFAULT_PAGE, wxArrayString(2, pages),
                                    _("Set default Web page file name"));
    const char* extensions[] = {"php", "php4"};
    phpExtensionList = AddSettingRow(inBox, grid, _("PHP file extension:"), ID_PHP_EXTENSION,
                                     wxArrayString(2, extensions), _("Set file extension for PHP files"));
    wxArrayString permissions;
    permissions.Add(_("Default"));
    permissions.Add("777");
    permissions.Add("755");
    permissionsList = AddSettingRow(inBox, grid, _("Meeting file permissions:"), ID_PERMISSIONS, permissions,
                                    _("Set permissions of meeting folders and files"));
    top->Fit(this);
}

bool WSPage3::TransferDataToWindow()
{
    const FtpProfile& profile = WizardProfile(this);
    SelectValue(defaultPageList, profile.defaultPage);
    SelectValue(phpExtensionList, profile.phpExtension);
    SelectValue(permissionsList, profile.permission);
    return true;
}

// Runs before OnPageChanging, so the login test on Finish already sees these choices. A field that
// came in empty leaves holding the first entry: an empty phpExtension becomes 'php'.
bool WSPage3::TransferDataFromWindow()
{
    FtpProfile& profile = WizardProfile(this);
    profile.defaultPage = defaultPageList->GetStringSelection();
    profile.phpExtension = phpExtensionList->GetStringSelection();
    profile.permission = permissionsList->GetStringSelection();
    return true;
}
