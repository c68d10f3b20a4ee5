// The user's profile: the card by which the user is shown in meetings (seven
// texts in the settings group "/Profile") and the 96 x 96 picture
// "mypict.jpg" in the private temp folder. One object lives in the main
// window for the whole run; it is both the dialog and the store the rest of
// the program reads the profile from.
#pragma once

#include <wx/dialog.h>
#include <wx/image.h>

struct AttendeeInfo;
class wxComboBox;
class wxStaticBitmap;
class wxTextCtrl;

class NProfileDlg : public wxDialog {
public:
    enum {
        ID_FULL_NAME = 11101,
        ID_TITLE = 11102,
        ID_COMPANY = 11103,
        ID_EMAIL = 11104,
        ID_PHONE = 11105,
        ID_SELECT_PICTURE = 11106,
        ID_VOIP_ID = 11107,
        ID_OK = 11108,
        ID_CANCEL = 11109,
        ID_HELP = 11110,
        ID_VOIP_SERVICE = 11111,
        ID_PICTURE = 11112,
        ID_PICTURE_PANEL = 11113,
        ID_RESET_PICTURE = 11114,
    };

    // Loads the stored profile, then builds the dialog (sized to its layout).
    NProfileDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);

    // Reads and writes the seven texts of "/Profile"; a missing key leaves its
    // field as it is. Nothing happens without a settings store.
    void LoadProfile();
    void SaveProfile();

    // The window-name query answers the full name (the main window shows it),
    // the window-title query the job title.
    wxString GetName() const override { return GetFullName(); }
    wxString GetTitle() const override { return title; }

    wxString GetFullName() const { return fullName; }
    wxString GetCompany() const { return company; }
    wxString GetEmail() const { return email; }
    wxString GetPhone() const { return phone; }
    wxString GetIPPhoneName() const { return ipPhoneName; }
    wxString GetIPPhoneID() const { return ipPhoneID; }

    // Change the fields only: nothing is saved and the controls keep their
    // texts until the next SaveProfile or the next showing.
    void SetFullName(const wxString& text) { fullName = text; }
    // Not SetTitle: that name is the toolkit's caption setter.
    void SetJobTitle(const wxString& text) { title = text; }
    void SetCompany(const wxString& text) { company = text; }
    void SetEmail(const wxString& text) { email = text; }
    void SetPhone(const wxString& text) { phone = text; }

    // Copies the seven texts into the card.
    void GetProfile(AttendeeInfo& card) const;

    // The picture file "mypict.jpg" in the private temp folder, and whether it exists.
    wxString GetPicturePath() const;
    bool HasPicture() const;

    // The picture last loaded or selected; empty when there is none.
    const wxImage& GetHeldPicture() const { return heldPicture; }

    // What Select... does with the chosen file: makes the 96 x 96 picture,
    // shows it and writes the picture file at once. An unreadable, empty or
    // too large picture is reported and changes nothing.
    void SelectPicture(const wxString& path);

    bool TransferDataToWindow() override;
    // False also when the full name is empty (no message: the dialog stays open).
    bool TransferDataFromWindow() override;

private:
    void CreateControls();
    // Calls visit(settings key, field) for the seven texts in their order.
    template <typename Visit>
    void ForEachField(Visit visit);
    void ShowHeldPicture();
    void OnSelectPicture(wxCommandEvent& event);
    void OnResetPicture(wxCommandEvent& event);
    void OnOkClick(wxCommandEvent& event);
    void OnHelpClick(wxCommandEvent& event);

    wxTextCtrl* fullNameText = nullptr;
    wxComboBox* voipServiceBox = nullptr;
    wxStaticBitmap* pictureControl = nullptr;
    wxString fullName;
    wxString title;
    wxString company;
    wxString email;
    wxString phone;
    wxString ipPhoneName;
    wxString ipPhoneID;
    wxImage heldPicture;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(NProfileDlg);
    wxDECLARE_EVENT_TABLE();

    NProfileDlg() = default;  // for the class record only
};
