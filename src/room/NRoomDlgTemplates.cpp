// The room's page templates: which template each kind of page uses, the room
// page filled from its template, the template builder and the template
// buttons and font list of the room dialog.
#include "room/NRoomDlg.h"
#include "room/RoomDialogs.h"

#include "meeting/AttendeePages.h"
#include "meeting/MeetingHost.h"
#include "meeting/NMeetingInfoDlg.h"
#include "room/BackgroundFile.h"
#include "room/NNewTemplateDlg.h"
#include "room/RoomTemplates.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/Shell.h"

#include <algorithm>
#include <ctime>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wfstream.h>

namespace {

// The result can be null, so the three template getters below test it and offer an empty path in
// its place.
const InitFile* DeploymentFile() { return GetMeetingHost().GetInitFile(); }

// A button's builder or file choice put into its template field.
void SetField(wxTextCtrl* field, const wxString& path)
{
    // An empty path means that the user cancelled or the file could not be written. The field then
    // keeps what it had.
    if (field && !path.empty()) field->SetValue(path);
}

wxString FieldText(const wxTextCtrl* field) { return field ? field->GetValue() : wxString(); }

}  // namespace

// Offers ChooseTemplate the room's own choice, the deployment's template and the shipped one. An
// empty roompage stands for the default, which is why LoadSettings clears the stored word
// "Default". The two getters below work in the same way.
wxString NRoomDlg::GetRoomTemplate() const
{
    const InitFile* init = DeploymentFile();
    return ChooseTemplate(roompage, init ? init->roomTemplate : wxString(), "res/room_template.html");
}

wxString NRoomDlg::GetMeetingTemplate() const
{
    const InitFile* init = DeploymentFile();
    return ChooseTemplate(meetingpage, init ? init->meetingTemplate : wxString(), "res/meeting_template.html");
}

wxString NRoomDlg::GetRegistrationTemplate() const
{
    const InitFile* init = DeploymentFile();
    return ChooseTemplate(regispage, init ? init->registrationTemplate : wxString(),
                          "res/registration_template.html");
}

// Checks the template first, then gathers the room's values and its published meetings and fills
// them in. The page is written only on success. As a side effect the meetings list is reordered,
// so an index into it taken before the call may name another meeting afterwards.
bool NRoomDlg::FillRoomPage(const wxString& templatePath, const wxString& pictureUrl, wxString& page)
{
    wxString text;
    if (!ReadShippedText(templatePath, text)) {
        ReportError(_("Couldn't open file '%s'."), templatePath);
        return false;
    }
    // A file that can be read but lacks the tag is no room template. It is refused here, before
    // the meetings are sorted.
    if (!text.Contains(kRoomTemplateTag)) {
        ReportError(_("Invalid template file"));
        return false;
    }

    RoomPageValues values;
    values.pictureUrl = pictureUrl;
    values.footer = GetMeetingHost().GetCreatedWithFooter();
    values.roomName = roomname;
    const AttendeeInfo host = GetPageHost(GetPublishing().host);
    values.hostName = host.fullName;
    values.hostTitle = host.title;
    values.hostCompany = host.company;
    values.hostEmail = host.email;
    values.hostPhone = host.phone;
    values.loginScript = GetScriptFileName("nlogin");
    values.voipService = host.voipService;
    values.voipId = host.voipId;
    values.timeZone = FormatZone(std::time(nullptr));
    // Seconds since 1970, widened from int for wxDateTime, which formats them in this computer's
    // time zone. UpdateRoomFiles renews the value only with bit 0x01, so an update of the list
    // alone prints the earlier time.
    values.updateTime = wxDateTime(static_cast<time_t>(updatetime)).Format("%c");
    values.description = description;
    values.version = GetMeetingHost().GetVersionText();

    // The room keeps its meetings in title order from now on.
    std::stable_sort(meetings.begin(), meetings.end(), [](const NMeetingInfoDlg* a, const NMeetingInfoDlg* b) {
        // The test has to be strictly "less than 0": with "<= 0" two equal meetings would each
        // come before the other, which the sort does not allow. Being stable, it keeps equal
        // meetings in their present order.
        return CompareListedMeetings(*a, *b) < 0;
    });
    std::vector<RoomPageEntry> entries;
    for (const NMeetingInfoDlg* meeting : meetings) {
        // An unpublished meeting stays in the room and is only left off the page.
        if (!meeting->publish) continue;
        // The values are matched to the fields of RoomPageEntry by position, so a field added or
        // moved there has to be added or moved here too.
        entries.push_back({meeting->GetMeetingTitle(), meeting->GetAttendeeUrl(), meeting->GetPageUrl(),
                           meeting->GetActionText(), meeting->GetStatusText(), meeting->GetStartTimeText(),
                           meeting->GetStartDateText(), meeting->GetDurationText(),
                           meeting->GetStartTextWithZone()});
    }
    page = FillRoomPageText(text, values, entries);
    return true;
}

// Asks for the items, then for the file, writes the template and opens it for editing. A cancel
// and a failure both return an empty string, which SetField ignores. A kind without items ends
// before any dialog is shown.
wxString NRoomDlg::BuildTemplate(const wxString& builderFile, int kind)
{
    const std::vector<TemplateItem>& items = GetTemplateItems(kind);
    if (items.empty()) return wxString();
    NNewTemplateDlg dialog(this, NNewTemplateDlg::ID_DIALOG, _("New Template"), wxDefaultPosition, wxSize(400, 300),
                           wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.SetItems(items);
    if (dialog.ShowModal() != wxID_OK) return wxString();
    const std::vector<bool> checked = dialog.GetChecked();

    // The user's own templates live with his data.
    wxFileDialog files(this, _("Save As"), GetUserDataFolder("templates/"), wxString(), "*.html",
                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (files.ShowModal() != wxID_OK) return wxString();
    wxString path = ChosenFile(files);
    if (path.empty()) return wxString();
    if (!wxFileName(path).HasExt()) path += ".html";

    if (WriteBuilderTemplate(builderFile, kind, checked, path).empty()) return wxString();
    // The host finishes the page in his text editor; a failure there is reported there.
    OpenUrlOrFile(path, false, true);
    return path;
}

// Returns the given path on success and an empty string after a reported failure. The ticks in
// checked come from a dialog filled with the items of one kind, so the same kind must be passed
// here for ticks and items to match.
wxString NRoomDlg::WriteBuilderTemplate(const wxString& builderFile, int kind, const std::vector<bool>& checked,
                                        const wxString& path)
{
    wxString base;
    if (!ReadShippedText(builderFile, base)) {
        ReportError(_("Couldn't read file '%s'."), builderFile);
        return wxString();
    }
    // The buffer may point into the string, so the string must outlive it.
    const wxString text = FillBuilderTemplate(base, GetTemplateItems(kind), checked);
    const wxScopedCharBuffer bytes = text.utf8_str();
    // Whole or not at all: a template the host chose to replace stays until the new one is complete.
    bool written = false;
    {
        wxLogNull quiet;  // the one message below says it all
        wxTempFileOutputStream out(path);
        // The bytes go to a temporary file, and Commit puts it in the place of the target. The
        // order of the tests matters: Commit is reached only after a complete write.
        written = out.IsOk() && out.WriteAll(bytes.data(), bytes.length()) && out.Commit();
        if (!written) out.Discard();
    }
    if (written) return path;
    ReportError(_("Couldn't write to file '%s'."), path);
    return wxString();
}

// Proposes the current file in the dialog and opens the chosen one for editing at once, as
// BuildTemplate does with a new one. An empty result means that nothing was chosen.
wxString NRoomDlg::SelectTemplateFile(const wxString& current)
{
    wxFileDialog files(this, _("Select File"), wxString(), current, "*.html", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (files.ShowModal() != wxID_OK) return wxString();
    const wxString path = ChosenFile(files);
    if (path.empty()) return wxString();
    OpenUrlOrFile(path, false, true);
    return path;
}

void NRoomDlg::OnNewRoomTemplateClick(wxCommandEvent&)
{
    // Builder file and kind belong together, because the kind decides which items are offered and
    // then filled into that file. The same holds for the meeting and registration buttons below.
    SetField(roomTemplateField, BuildTemplate("res/room_template_builder.html", RoomTemplateKind));
}

void NRoomDlg::OnSelectRoomTemplateClick(wxCommandEvent&)
{
    SetField(roomTemplateField, SelectTemplateFile(FieldText(roomTemplateField)));
}

void NRoomDlg::OnNewMeetingTemplateClick(wxCommandEvent&)
{
    SetField(meetingTemplateField, BuildTemplate("res/meeting_template_builder.html", MeetingTemplateKind));
}

void NRoomDlg::OnSelectMeetingTemplateClick(wxCommandEvent&)
{
    SetField(meetingTemplateField, SelectTemplateFile(FieldText(meetingTemplateField)));
}

void NRoomDlg::OnNewRegistrationTemplateClick(wxCommandEvent&)
{
    SetField(registrationTemplateField,
             BuildTemplate("res/registration_template_builder.html", RegistrationTemplateKind));
}

void NRoomDlg::OnSelectRegistrationTemplateClick(wxCommandEvent&)
{
    SetField(registrationTemplateField, SelectTemplateFile(FieldText(registrationTemplateField)));
}

// Entries of the font list carry the face name as client data. An entry without it, or with an
// empty name, shows the sample in the dialog's own font.
void NRoomDlg::OnFontSelected(wxCommandEvent& event)
{
    if (!fontSampleLabel) return;
    // The cast yields null both for an entry without data and for data of another type, so one
    // test covers the two cases.
    const auto* chosen = dynamic_cast<wxStringClientData*>(event.GetClientObject());
    const wxString name = chosen ? chosen->GetData() : wxString();
    fontSampleLabel->SetFont(name.empty() ? GetFont() : wxFont(wxFontInfo().FaceName(name)));
    fontSampleLabel->Refresh();
}

// Built from the fields on each call, so it shows changes made since the last one. FillRoomPage
// takes the host from here. The room's own page template is not part of it, only those for
// meetings and registration.
RoomPublishing NRoomDlg::GetPublishing() const
{
    RoomPublishing publishing;
    publishing.meetingTemplate = meetingpage;
    publishing.registrationTemplate = regispage;
    publishing.host.fullName = hostname;
    publishing.host.title = hosttitle;
    publishing.host.company = hostcompany;
    publishing.host.email = hostemail;
    publishing.host.phone = hostphone;
    publishing.host.voipService = hostiphone;
    publishing.host.voipId = hostiphoneid;
    publishing.hasLogo = haslogo;
    // The address is filled in even when hasLogo is false, so a reader has to look at the flag
    // first. The same goes for the music and the redirect address.
    publishing.logoUrl = GetLogoURL();
    publishing.redirect = redirect;
    publishing.redirectUrl = redirecturl;
    publishing.hasMusic = hasmusic;
    publishing.musicUrl = GetMusicURL();
    // Without a viewer background the pointer is null, and the field keeps its initial value.
    if (const BackgroundFile* background = FindViewerBackground()) publishing.background = background->fileName;
    publishing.sendAll = sendall;
    publishing.seeAll = seeall;
    publishing.hostPicture = hostpict;
    return publishing;
}
