/*
 * Keeps the one prompts object the whole program asks through, and a chain of notes for each
 * thread that records declined resume questions. AskResumeTransfer joins the two: it asks through
 * the installed prompts and marks the notes on a No. The progress helpers accept a null display,
 * which is what the silent prompts hand out.
 */
#include "net/SitePrompts.h"

#include <algorithm>
#include <atomic>
#include <wx/intl.h>

namespace {

// What a program without a GUI answers: never wait on a question nobody sees.
class SilentPrompts : public SitePrompts {
public:
    bool AskYesNo(const wxString&, const wxString&) override { return false; }
    std::unique_ptr<SiteProgress> OpenProgress(const wxString&, const wxString&, int) override { return nullptr; }
};

SilentPrompts g_silent;
std::atomic<SitePrompts*> g_prompts{&g_silent};
thread_local DeclinedResumeNote* t_innermostNote = nullptr;

}  // namespace

SitePrompts& GetSitePrompts()
{
    return *g_prompts.load();
}

SitePrompts* SetSitePrompts(SitePrompts* prompts)
{
    SitePrompts* old = g_prompts.exchange(prompts ? prompts : &g_silent);
    // The silent default is reported as null, which SetSitePrompts accepts to put it back.
    return old == &g_silent ? nullptr : old;
}

bool AskResumeTransfer(const wxString& errorText, const wxString& caption, SiteFailureCause cause)
{
    if (!ResumeCanHelp(cause))
        return false;
    const wxString question = wxString::Format(
        _("Operation is interrupted because of an error.\nError=%s\nDo you want to resume?"), errorText);
    const bool resume = GetSitePrompts().AskYesNo(question, caption);
    if (!resume) {
        // Outer notes are marked too, as they were alive when the answer came.
        for (DeclinedResumeNote* note = t_innermostNote; note; note = note->outer_)
            note->declined_ = true;
    }
    return resume;
}

DeclinedResumeNote::DeclinedResumeNote() : outer_(t_innermostNote)
{
    t_innermostNote = this;
}

DeclinedResumeNote::~DeclinedResumeNote()
{
    // Notes must end in reverse order of their making, on the same thread.
    t_innermostNote = outer_;
}

const DeclinedResumeNote* DeclinedResumeNote::Innermost()
{
    return t_innermostNote;
}

bool ShowProgress(SiteProgress* display, int value)
{
    return !display || display->Update(value);
}

bool StepProgress(SiteProgress* display, int& counter)
{
    if (!display)
        return true;
    // The counter may pass the range: at 7 of 5 the display gets 5.
    const bool goOn = display->Update(std::min(counter, display->GetRange()));
    ++counter;
    return goOn;
}
