// The main window's menu bar, its keyboard shortcuts and the language menu.
#include "mainframe/MainFrm.h"

#include <wx/intl.h>
#include <wx/menu.h>

#include "mainframe/MainFrmIds.h"

using namespace mainframe_ids;

namespace {

// One menu entry: a separator when id is 0; a submenu when sub is set.
struct MenuEntry {
    // AppendEntries goes by kind and does not look at the id to recognise a separator.
    int id;
    // The untranslated text: wxTRANSLATE only marks it for the catalogue, and AppendEntries
    // translates it when the menu is built. It is null for a separator, which is why the kind is
    // tested before the label is used.
    const char* label;
    wxItemKind kind;
};

constexpr MenuEntry kSeparator = {0, nullptr, wxITEM_SEPARATOR};

// The shortcut texts, appended to the translated labels.
struct Accelerator {
    int id;
    // The tab is what makes wxWidgets read the rest as a shortcut. It stays out of the translated
    // labels, so a translation can neither drop nor change the key.
    const char* text;
};

const Accelerator kAccelerators[] = {
    {ID_NEW_ROOM, " \tCtrl+N"},     {ID_SAVE_ROOM_FILE, " \tCtrl+S"},   {ID_OPEN_ROOM_FILE, " \tCtrl+O"},
    {ID_DELETE, " \tDel"},          {ID_SELECT_ALL, " \tCtrl+A"},       {ID_START_MEETING, " \tF5"},
    {ID_END_MEETING, " \tShift+F5"}, {ID_SHARE_SCREEN, " \tF6"},        {ID_SHARE_WHITEBOARD, " \tF7"},
    {ID_SEND_SCREENSHOT, " \tF8"},  {ID_EXIT, " \tCtrl+Q"},          {ID_HELP_CONTENTS, " \tF1"},
};

// Entries go to the end of the menu in the order given, so a menu can be filled in several calls
// with submenus appended in between, as the File and Tools menus are.
void AppendEntries(wxMenu* menu, std::initializer_list<MenuEntry> entries)
{
    for (const MenuEntry& entry : entries) {
        if (entry.kind == wxITEM_SEPARATOR)
            menu->AppendSeparator();
        else
            menu->Append(entry.id, wxGetTranslation(entry.label), wxEmptyString, entry.kind);
    }
}

}  // namespace

void NMainFrm::CreateMenuBar()
{
    // The menus are handed to the menu bar, and submenus to their parent menu, which delete them
    // later; nothing here may delete them.
    auto* menuBar = new wxMenuBar;

    auto* file = new wxMenu;
    AppendEntries(file, {
        {ID_NEW_ROOM, wxTRANSLATE("New Meeting Room..."), wxITEM_NORMAL},
        {ID_NEW_MEETING, wxTRANSLATE("New Meeting"), wxITEM_NORMAL},
        kSeparator,
        {ID_SAVE_ROOM_FILE, wxTRANSLATE("Save Meeting Room to File..."), wxITEM_NORMAL},
        {ID_OPEN_ROOM_FILE, wxTRANSLATE("Open Meeting Room File..."), wxITEM_NORMAL},
        kSeparator,
        {ID_IMPORT_RECORDING, wxTRANSLATE("Import Recording..."), wxITEM_NORMAL},
        {ID_EXPORT_RECORDING, wxTRANSLATE("Export Recording..."), wxITEM_NORMAL},
        kSeparator,
        {ID_VIEW_ROOM_PAGE, wxTRANSLATE("View Meeting Room Page"), wxITEM_NORMAL},
        {ID_UPDATE_ROOM, wxTRANSLATE("Update Meeting Room..."), wxITEM_NORMAL},
        kSeparator,
    });
    // Only the fixed part of the language menu is made here. BuildLanguageMenu finds it again
    // through ID_SELECT_LANGUAGE and adds the languages below the separator.
    auto* language = new wxMenu;
    AppendEntries(language, {
        {ID_LOAD_LANGUAGE_FILE, wxTRANSLATE("Load Language File..."), wxITEM_NORMAL},
        kSeparator,
    });
    file->Append(ID_SELECT_LANGUAGE, _("Select Language"), language);
    AppendEntries(file, {
        {ID_NEW_LANGUAGE_FILE, wxTRANSLATE("New Language File..."), wxITEM_NORMAL},
        kSeparator,
        {ID_EXIT, wxTRANSLATE("Exit"), wxITEM_NORMAL},
    });
    menuBar->Append(file, _("File"));

    auto* edit = new wxMenu;
    AppendEntries(edit, {
        {ID_DELETE, wxTRANSLATE("Delete..."), wxITEM_NORMAL},
        kSeparator,
        {ID_SELECT_ALL, wxTRANSLATE("Select All"), wxITEM_NORMAL},
        kSeparator,
        {ID_ROOM_PROPERTIES, wxTRANSLATE("Meeting Room Properties..."), wxITEM_NORMAL},
        {ID_MEETING_PROPERTIES, wxTRANSLATE("Meeting Properties..."), wxITEM_NORMAL},
        kSeparator,
        {ID_PROFILE, wxTRANSLATE("Profile..."), wxITEM_NORMAL},
        {ID_OPTIONS, wxTRANSLATE("Options..."), wxITEM_NORMAL},
    });
    menuBar->Append(edit, _("Edit"));

    auto* meeting = new wxMenu;
    AppendEntries(meeting, {
        {ID_START_MEETING, wxTRANSLATE("Start Meeting"), wxITEM_NORMAL},
        {ID_END_MEETING, wxTRANSLATE("End Meeting"), wxITEM_NORMAL},
        kSeparator,
        {ID_SEND_INVITATION, wxTRANSLATE("Send Invitation..."), wxITEM_NORMAL},
        {ID_SHOW_INFORMATION, wxTRANSLATE("Show Information"), wxITEM_CHECK},
        kSeparator,
        {ID_SHOW_VIEWER, wxTRANSLATE("Show Meeting Viewer"), wxITEM_NORMAL},
        {ID_IMPORT_PRESENTATION, wxTRANSLATE("Import Presentation..."), wxITEM_NORMAL},
        {ID_SHARE_SCREEN, wxTRANSLATE("Share Screen"), wxITEM_CHECK},
        {ID_SHARE_WHITEBOARD, wxTRANSLATE("Share Whiteboard"), wxITEM_NORMAL},
        {ID_SHARE_PICTURE, wxTRANSLATE("Share Picture..."), wxITEM_NORMAL},
        {ID_SEND_SCREENSHOT, wxTRANSLATE("Send Screenshot"), wxITEM_NORMAL},
        {ID_SEND_FILE, wxTRANSLATE("Send File..."), wxITEM_NORMAL},
        {ID_POLL, wxTRANSLATE("Polling/Quiz..."), wxITEM_NORMAL},
    });
    menuBar->Append(meeting, _("Meeting"));

    auto* tools = new wxMenu;
    AppendEntries(tools, {
        {ID_ROOM_CHECK, wxTRANSLATE("Meeting Room Check..."), wxITEM_NORMAL},
        {ID_AUDIO_DEVICES, wxTRANSLATE("Audio Devices..."), wxITEM_NORMAL},
    });
    // Neighbouring radio items form one group, of which wxWidgets checks the first, so "Ask Me
    // Every Time" is the initial choice. A separator or another kind of item between them would
    // split the group.
    auto* recording = new wxMenu;
    AppendEntries(recording, {
        {ID_RECORD_ASK, wxTRANSLATE("Ask Me Every Time"), wxITEM_RADIO},
        {ID_RECORD_ALWAYS, wxTRANSLATE("Always Record"), wxITEM_RADIO},
        {ID_RECORD_NEVER, wxTRANSLATE("Don't Record"), wxITEM_RADIO},
    });
    tools->Append(ID_RECORDING, _("Recording"), recording);
    AppendEntries(tools, {
        kSeparator,
        {ID_MUTE_AUDIO_1, wxTRANSLATE("Mute Audio 1"), wxITEM_CHECK},
        {ID_MUTE_AUDIO_2, wxTRANSLATE("Mute Audio 2"), wxITEM_CHECK},
    });
    menuBar->Append(tools, _("Tools"));

    auto* help = new wxMenu;
    AppendEntries(help, {
        {ID_HELP_CONTENTS, wxTRANSLATE("Help Contents"), wxITEM_NORMAL},
        {ID_FAQ, wxTRANSLATE("FAQ"), wxITEM_NORMAL},
        kSeparator,
        {ID_CHECK_UPDATES, wxTRANSLATE("Check for Updates"), wxITEM_NORMAL},
        {ID_REPORT_PROBLEM, wxTRANSLATE("Report a Problem"), wxITEM_NORMAL},
        {ID_SEND_FEEDBACK, wxTRANSLATE("Send Feedback"), wxITEM_NORMAL},
    });
    auto* logs = new wxMenu;
    AppendEntries(logs, {
        {ID_CURRENT_LOG, wxTRANSLATE("Current Session Log"), wxITEM_NORMAL},
        {ID_PREVIOUS_LOG, wxTRANSLATE("Previous Session Log"), wxITEM_NORMAL},
    });
    help->Append(ID_PROGRAM_LOG, _("Show Program Log"), logs);
    help->AppendSeparator();
    // Labelled "About <product>..." by the first title update.
    help->Append(ID_ABOUT, " ");
    menuBar->Append(help, _("Help"));

    // From here on GetMenuBar returns this bar. AppendAccelerators and BuildLanguageMenu both work
    // through it, so they must be called later.
    SetMenuBar(menuBar);
}

void NMainFrm::AppendAccelerators()
{
    wxMenuBar* menuBar = GetMenuBar();
    for (const Accelerator& accelerator : kAccelerators) {
        // The shortcut is added to the label as it stands, so "Delete..." becomes "Delete...
        // \tDel". GetItemLabel includes an existing shortcut, so a second run on the same bar
        // would append the text twice. Ids without an item are skipped.
        if (wxMenuItem* item = menuBar->FindItem(accelerator.id))
            item->SetItemLabel(item->GetItemLabel() + accelerator.text);
    }
}

namespace {

// A language's name in itself, capitalised as a menu entry ("Deutsch" for
// "German", "Fran\u00e7ais" for "French"), else its description.
wxString NativeLanguageName(const wxString& description)
{
    // The lookup can fail for a description wxWidgets does not know; the description itself then
    // serves as the menu text.
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(description);
    if (!info || info->DescriptionNative.empty())
        return description;
    const wxString& native = info->DescriptionNative;
    // Only the first letter is changed, so capitals further on in the name stay as they are.
    return native.Left(1).Upper() + native.Mid(1);
}

}  // namespace

void NMainFrm::BuildLanguageMenu()
{
    wxMenuItem* item = GetMenuBar()->FindItem(ID_SELECT_LANGUAGE);
    // languageMenu stays null when the item is missing, and nothing is added then. Entries are
    // only appended, never removed, so this is meant to run once for a menu bar.
    languageMenu = item ? item->GetSubMenu() : nullptr;
    if (!languageMenu)
        return;

    const MainFrameHost& host = GetMainFrameHost();
    int id = ID_LANGUAGE_FIRST;
    // The default entry takes ID_LANGUAGE_FIRST, so the installed languages start one above it. It
    // is the one checked if no other entry matches.
    wxMenuItem* checked = languageMenu->AppendRadioItem(id++, _("(Default language)"));
    const wxString current = host.GetLanguageName();
    languageDescriptions.clear();
    for (const wxString& description : host.ListInstalledLanguages()) {
        // The ids end at ID_LANGUAGE_LAST; languages beyond that are left out rather than given
        // ids that belong to other commands.
        if (id > ID_LANGUAGE_LAST)
            break;
        // Maps the command id back to the description, because the menu shows the native name. The
        // default and the user-defined entry are not in this map.
        languageDescriptions[id] = description;
        wxMenuItem* entry = languageMenu->AppendRadioItem(id++, NativeLanguageName(description));
        // While checked is still the default entry no match has been found, so the first matching
        // language wins and a duplicate description does not replace it.
        if (description == current && checked->GetId() == ID_LANGUAGE_FIRST)
            checked = entry;
    }
    if (!host.GetUserLanguageFile().empty() && id <= ID_LANGUAGE_LAST) {
        // A user language file goes before an installed language of the same name: this entry is
        // checked in any case. It takes the next free id, kept in userLanguageId, and is left out
        // if the range is used up.
        checked = languageMenu->AppendRadioItem(id, current + _(" [user-defined]"));
        userLanguageId = id;
        userLanguageName = current;
    }
    // Checked last, when the whole radio group exists and the choice is final.
    checked->Check(true);
}
