// The box that shows a failure or a notice to the user (titled as the
// toolkit's log boxes are: "Dravo Error", in German "Dravo-Fehler"), and the log target
// that shows each reported message in one at once. Its text is wrapped to
// the box's width, long addresses included, so nothing is cut at its edge.
// GUI thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/log.h>

#include <functional>
#include <vector>

class wxStaticText;

class ReportBox : public wxDialog {
public:
    // A box over parent (null: the program's main window) with the icon of
    // level (wxLOG_Error, wxLOG_Warning, else information) and an OK button.
    ReportBox(wxWindow* parent, const wxString& text, wxLogLevel level);

    // Shows the box beside the window the user works in without taking the
    // keyboard from it; the box deletes itself when answered.
    void ShowAside();

    // The width the text is wrapped to, in pixels.
    int TextWidth() const;
    wxStaticText* GetTextControl() const { return text_; }

private:
    wxStaticText* text_ = nullptr;
};

// text broken into lines that window's font draws no wider than width: at
// spaces where it can, and a word wider than the line after its last '/',
// '\\', '-', '.' or '_' that fits, else after its last character that fits.
// A space it breaks at becomes the line break; no other character is lost.
wxString WrapToWidth(const wxWindow* window, const wxString& text, int width);

// The program's log target: every error, warning and message reported is
// shown in a box of its own at once, never batched until the next idle time
// (during an operation on its progress display, see PromptParent); a report
// marked unasked (see ReportErrorText) in a box aside. Other levels
// go where the toolkit's own target sends them.
class ReportLog : public wxLogGui {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;
};

// Counts the errors reported while it lives and passes every message on: a
// step that reported its own cause needs no second, vaguer box after it.
class ReportCount : public wxLogChain {
public:
    // The chain passes messages to the target it replaces, made first when none was.
    ReportCount() : wxLogChain((wxLog::GetActiveTarget(), nullptr)) {}
    int Get() const { return count_; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override
    {
        if (level == wxLOG_Error)
            ++count_;
        wxLogChain::DoLogRecord(level, message, info);
    }

private:
    int count_ = 0;
};

// Holds the errors reported while it lives, so that a task that fails
// after a step reported its cause says both in one box: Fail shows the
// task's general line with the causes under it. Causes not taken by Fail
// (the task ended without a general line) are passed on as they came when it
// goes; other messages pass at once. GUI thread only.
class ReportGather : public wxLogChain {
public:
    ReportGather() : wxLogChain((wxLog::GetActiveTarget(), nullptr)) {}
    ~ReportGather() override;

    // Reports the failure: general, then every cause held, in one box.
    void Fail(const wxString& general);
    // Lets the causes held go unshown: another box says the failure with its
    // cause. They are in the log file already.
    void Drop() { held_.clear(); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    struct Held {
        wxString message;
        wxLogRecordInfo info;
    };
    std::vector<Held> held_;
    bool passing_ = false;
};

// Runs step, a part of a task that names its own failure: when step fails,
// general and the causes step reported are shown in one box. step's result.
bool ReportedStep(const std::function<bool()>& step, const wxString& general);

// The key a log record carries when its failure happened on its own.
extern const char kUnaskedReportKey[];
