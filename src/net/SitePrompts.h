// What the site layer asks of the user while it works: a yes/no question (the
// resume question among them) and a progress display with Cancel. The
// application installs the toolkit's implementation at start; tests install
// their own, so that transfers and walks run without a display.
#pragma once

#include "net/SiteFailure.h"

#include <memory>
#include <wx/string.h>

// One progress display: a dialog, a gauge, or a test's record.
class SiteProgress {
public:
    virtual ~SiteProgress() = default;
    // The value at which the display is full.
    virtual int GetRange() const = 0;
    // Shows value (cut to the range) and, when message is not empty, that
    // message; lets the toolkit handle pending events. False once the user
    // pressed Cancel. GUI thread only.
    virtual bool Update(int value, const wxString& message = wxString()) = 0;
};

class SitePrompts {
public:
    virtual ~SitePrompts() = default;
    // Asks the question with Yes and No under the caption; true for Yes. GUI thread only.
    virtual bool AskYesNo(const wxString& question, const wxString& caption) = 0;
    // Opens a cancellable progress display, modal to the application and hidden
    // once it reaches its range; the caller owns it. While it lives, nothing
    // queued runs on the window's thread (see WindowThreadBusy), and the
    // questions, logins and reports that open sit on it. GUI thread only.
    virtual std::unique_ptr<SiteProgress> OpenProgress(const wxString& title, const wxString& message,
                                                       int range) = 0;
};

// The installed prompts. Before any is installed (a program or test without a
// GUI), prompts that answer No and show nothing. Any thread.
SitePrompts& GetSitePrompts();
// Installs prompts (not owned; they must outlive their use) and returns the
// ones they replace; null puts back the silent default.
SitePrompts* SetSitePrompts(SitePrompts* prompts);

// Installs prompts for the lifetime of the object, for a test or a nested job.
class ScopedSitePrompts {
public:
    explicit ScopedSitePrompts(SitePrompts& prompts) : old_(SetSitePrompts(&prompts)) {}
    ~ScopedSitePrompts() { SetSitePrompts(old_); }
    ScopedSitePrompts(const ScopedSitePrompts&) = delete;
    ScopedSitePrompts& operator=(const ScopedSitePrompts&) = delete;

private:
    SitePrompts* old_;
};

// The question after a failed transfer: "Operation is interrupted because of
// an error.\nError=%s\nDo you want to resume?" with the error text, under the
// caption. True when the user wants another attempt. A failure whose cause
// another attempt cannot mend (ResumeCanHelp) asks nothing and gives false.
bool AskResumeTransfer(const wxString& errorText, const wxString& caption,
                       SiteFailureCause cause = SiteFailureCause::Other);

// Notes, while it lives, whether the user answered No to a resume question of
// its thread. That question named the failure's cause: the task that then
// stops says that it failed without naming the cause a second time. Notes
// nest; each sees the answers given while it lives.
class DeclinedResumeNote {
public:
    DeclinedResumeNote();
    ~DeclinedResumeNote();
    DeclinedResumeNote(const DeclinedResumeNote&) = delete;
    DeclinedResumeNote& operator=(const DeclinedResumeNote&) = delete;

    bool Declined() const { return declined_; }
    // The innermost note of the calling thread; null when none lives.
    static const DeclinedResumeNote* Innermost();

private:
    friend bool AskResumeTransfer(const wxString&, const wxString&, SiteFailureCause);
    DeclinedResumeNote* outer_;
    bool declined_ = false;
};

// Shows value on the display; without a display nothing moves. False once
// Cancel was pressed.
bool ShowProgress(SiteProgress* display, int value);
// One step of a walk or traversal: shows counter on the display, then raises
// it by one. Without a display nothing moves. False once Cancel was pressed.
bool StepProgress(SiteProgress* display, int& counter);
