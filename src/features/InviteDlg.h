// The invitation dialog: e-mail, web page, clipboard, the verbal details and
// chat messages to messenger contacts for one meeting. Its caller fills it
// through the setters and shows it modally; it reads no meeting record.
#pragma once

#include "features/InvitationText.h"

#include <wx/arrstr.h>
#include <wx/bmpbndl.h>
#include <wx/dialog.h>
#include <wx/vector.h>

class SkypeLink;
class wxButton;
class wxListCtrl;
class wxListEvent;
class wxBookCtrlEvent;
class wxNotebook;
class wxStaticText;
class wxTextCtrl;
class wxFlexGridSizer;

class NInviteDlg : public wxDialog {
public:
    NInviteDlg();
    NInviteDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxSize(400, 300), long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

    // Deletes the messenger page when there is one.
    void RemoveSkypePage();

    void SetMeetingTitle(const wxString& title) { texts_.title = title; }
    void SetLeadIn(const wxString& text) { texts_.leadIn = text; }
    void SetRoomUrl(const wxString& url) { roomUrl_ = url; }
    void SetMeetingUrl(const wxString& url) { texts_.meetingUrl = url; }
    void SetPassword(const wxString& text) { texts_.password = text; }
    void SetInvitationPageUrl(const wxString& url) { invitationPageUrl_ = url; }
    void SetDetails(const wxString& text) { texts_.details = text; }
    void SetMeetingId(int id) { meetingId_ = id; }
    // The program's messenger link (not owned), or null for none.
    void SetSkypeLink(SkypeLink* link) { link_ = link; }

    // The values as they were set.
    const InvitationTexts& GetTexts() const { return texts_; }
    wxString GetRoomUrl() const { return roomUrl_; }
    wxString GetInvitationPageUrl() const { return invitationPageUrl_; }
    int GetMeetingId() const { return meetingId_; }
    SkypeLink* GetSkypeLink() const { return link_; }
    size_t GetPageCount() const;

    // The chat and clipboard invitation text.
    wxString GetInvitationText() const;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // Row labels of the recipients list and the names behind them.
    const wxArrayString& GetRecipientNames() const { return recipientNames_; }

    enum {
        ID_NOTEBOOK = 13791,
        ID_INVITATION_PAGE = 13792,
        ID_OPEN_EMAIL = 13793,
        ID_OPEN_PAGE = 13794,
        ID_SKYPE_PAGE = 13795,
        ID_CONTACTS = 13796,
        ID_RECIPIENTS = 13797,
        ID_REFRESH = 13798,
        ID_ADD = 13799,
        ID_REMOVE = 13800,
        ID_SEND = 13801,
        ID_COPY = 13803,
        ID_ROOM_URL = 13804,
        ID_MEETING_ID = 13805,
        ID_PASSWORD = 13806,
        ID_ADD_OTHER = 13807,
    };

private:
    void CreateControls();
    wxWindow* CreateInvitationPage();
    wxWindow* CreateSkypePage();
    void CreateStatusImages();

    void OnOpenEmail(wxCommandEvent& event);
    void OnOpenPage(wxCommandEvent& event);
    void OnCopyToClipboard(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnRefreshContacts(wxCommandEvent& event);
    void OnAddContacts(wxCommandEvent& event);
    void OnRemoveContacts(wxCommandEvent& event);
    void OnAddOtherContact(wxCommandEvent& event);
    void OnSendToContacts(wxCommandEvent& event);
    void OnContactSelected(wxListEvent& event);
    void OnContactDeselected(wxListEvent& event);
    void OnRecipientSelected(wxListEvent& event);
    void OnRecipientDeselected(wxListEvent& event);

    // Asks for the friends' names, full names and states; false when the
    // refresh has to stop.
    void FetchContacts();
    void AddRecipient(const wxString& label, int image, const wxString& name);

    wxNotebook* notebook_ = nullptr;
    wxButton* openPage_ = nullptr;
    wxTextCtrl* roomUrlField_ = nullptr;
    wxTextCtrl* meetingIdField_ = nullptr;
    wxStaticText* passwordLabel_ = nullptr;
    wxTextCtrl* passwordField_ = nullptr;
    wxFlexGridSizer* contactGrid_ = nullptr;
    wxListCtrl* contacts_ = nullptr;
    wxListCtrl* recipients_ = nullptr;
    wxButton* refresh_ = nullptr;
    wxButton* add_ = nullptr;
    wxButton* remove_ = nullptr;
    wxButton* send_ = nullptr;

    InvitationTexts texts_;
    int meetingId_ = 0;
    wxString roomUrl_;
    wxString invitationPageUrl_;
    SkypeLink* link_ = nullptr;
    wxArrayString recipientNames_;
    wxVector<wxBitmapBundle> images_;  // one per contact status

    wxDECLARE_DYNAMIC_CLASS(NInviteDlg);
    wxDECLARE_EVENT_TABLE();
};
