#include "util/ReportBox.h"

#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/PromptParent.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

const char kUnaskedReportKey[] = "quorvex.unasked";

namespace {

// The width of a box's text in average characters: the width the toolkit's
// own message boxes have.
constexpr int kTextChars = 60;

// The longest head of word that fits width, broken where an address breaks
// best; at least one character, so that every line makes progress.
size_t FittingHead(const wxWindow* window, const wxString& word, int width)
{
    size_t fits = 1;
    while (fits < word.length() && window->GetTextExtent(word.Left(fits + 1)).x <= width)
        ++fits;
    if (fits == word.length())
        return fits;
    for (size_t at = fits; at > 1; --at) {
        if (wxString("/\\-._").Find(word[at - 1]) != wxNOT_FOUND)
            return at;
    }
    return fits;
}

wxString WrapParagraph(const wxWindow* window, const wxString& paragraph, int width)
{
    wxString wrapped, line;
    wxStringTokenizer words(paragraph, " ", wxTOKEN_RET_EMPTY_ALL);
    while (words.HasMoreTokens()) {
        wxString word = words.GetNextToken();
        const wxString joined = line.empty() ? word : line + " " + word;
        if (window->GetTextExtent(joined).x <= width) {
            line = joined;
            continue;
        }
        if (!line.empty()) {
            wrapped += line + "\n";
            line.clear();
        }
        while (window->GetTextExtent(word).x > width) {
            const size_t head = FittingHead(window, word, width);
            wrapped += word.Left(head) + "\n";
            word = word.Mid(head);
        }
        line = word;
    }
    return wrapped + line;
}

wxArtID IconOf(wxLogLevel level)
{
    switch (level) {
    case wxLOG_FatalError:
    case wxLOG_Error:
        return wxART_ERROR;
    case wxLOG_Warning:
        return wxART_WARNING;
    default:
        return wxART_INFORMATION;
    }
}

// The title the toolkit's log boxes have always had: the program's name and
// what kind of message it is, joined as the language joins them (German
// writes "Dravo-Fehler").
wxString TitleOf(wxLogLevel level)
{
    const wxString form = level <= wxLOG_Error ? _("%s Error")
                          : level == wxLOG_Warning ? _("%s Warning")
                                                   : _("%s Information");
    return wxString::Format(form, MessageBoxTitle());
}

}  // namespace

wxString WrapToWidth(const wxWindow* window, const wxString& text, int width)
{
    wxString wrapped;
    wxStringTokenizer paragraphs(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (paragraphs.HasMoreTokens()) {
        wrapped += WrapParagraph(window, paragraphs.GetNextToken(), width);
        if (paragraphs.HasMoreTokens())
            wrapped += "\n";
    }
    return wrapped;
}

ReportBox::ReportBox(wxWindow* parent, const wxString& text, wxLogLevel level)
    : wxDialog(parent ? parent : wxTheApp->GetTopWindow(), wxID_ANY, TitleOf(level))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxBitmap icon;
    {
        // A theme without the icon is no failure of its own to report.
        wxLogNull quiet;
        icon = wxArtProvider::GetBitmap(IconOf(level), wxART_MESSAGE_BOX);
    }
    if (icon.IsOk())
        row->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALL, 10);
    else
        row->AddSpacer(10);
    text_ = new wxStaticText(this, wxID_ANY, wxString());
    // Our own breaks: the toolkit's leave a long address whole, past the edge.
    text_->SetLabelText(WrapToWidth(text_, text, TextWidth()));
    row->Add(text_, 1, wxTOP | wxBOTTOM | wxRIGHT, 10);
    top->Add(row, 1, wxEXPAND);
    top->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
}

int ReportBox::TextWidth() const { return kTextChars * GetCharWidth(); }

void ReportBox::ShowAside()
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    // Shown without activation, the box leaves the keyboard where the user
    // types; Escape closes it once he comes to it.
    SetEscapeId(wxID_OK);
    ShowWithoutActivating();
}

void ReportLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
{
    if (level > wxLOG_Message || !wxTheApp) {
        wxLogGui::DoLogRecord(level, message, info);
        return;
    }
    wxUIntPtr unasked = 0;
    if (info.GetNumValue(kUnaskedReportKey, &unasked) && unasked) {
        // It outlives whatever runs now: the main window owns it.
        (new ReportBox(nullptr, message, level))->ShowAside();
        return;
    }
    auto* box = new ReportBox(PromptParent(nullptr), message, level);
    box->ShowModal();
    box->Destroy();
}

ReportGather::~ReportGather()
{
    passing_ = true;
    for (const Held& cause : held_)
        wxLogChain::DoLogRecord(wxLOG_Error, cause.message, cause.info);
}

void ReportGather::Fail(const wxString& general)
{
    wxString text = general;
    for (const Held& cause : held_)
        text += "\n" + cause.message;
    held_.clear();
    // The causes are in the log file already; the general line joins them.
    passing_ = true;
    wxMAKE_LOGGER(Error).Store(kUnaskedReportKey, wxUIntPtr(0)).Log("%s", text);
    passing_ = false;
    AppendLog(general);
}

void ReportGather::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
{
    // A failure that happened on its own (a program started earlier ended)
    // belongs to no task: it is shown at once.
    wxUIntPtr unasked = 0;
    if (level == wxLOG_Error && !passing_ && !(info.GetNumValue(kUnaskedReportKey, &unasked) && unasked)) {
        held_.push_back({message, info});
        return;
    }
    wxLogChain::DoLogRecord(level, message, info);
}

bool ReportedStep(const std::function<bool()>& step, const wxString& general)
{
    ReportGather reports;
    if (step())
        return true;
    reports.Fail(general);
    return false;
}
