// The host's poll and quiz questions as the settings keep them: one group per
// question below "/Polling", named by the question's id in hexadecimal. Also
// the rules for an edited question (its name, its answers, its new id). No
// windows: the poll editor calls it.
#pragma once

#include "meeting/PollQuestion.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/longlong.h>
#include <wx/string.h>

class wxConfigBase;

// A question offers the answers A to E.
constexpr int kPollAnswerRows = 5;
// A question is listed by this many characters of its text.
constexpr size_t kPollNameLength = 32;

using PollQuestionList = std::vector<std::unique_ptr<PollQuestion>>;

// The first 32 characters of the text (the whole text when shorter); nothing trimmed.
wxString MakePollQuestionName(const wxString& text);
// The number of answers from A onward up to the first empty one.
int CountPollAnswers(const wxArrayString& answerTexts);

enum class PollCheck { Ok, EmptyQuestion, EmptyAnswers };
// Checks an edited question: an empty text, or no answer A, fails.
PollCheck CheckPollQuestion(const wxString& text, const wxArrayString& answerTexts);

// An id for a new question: the clock's seconds kept in 31 bits (so still
// positive after 2038), moved on until no question of the list nor any
// group of the store holds it. nowMs: milliseconds since 1970.
int32_t MakeNewPollId(const PollQuestionList& questions, const wxConfigBase* store, wxLongLong nowMs);

class PollStore {
public:
    // store: the settings; null leaves every operation without effect.
    explicit PollStore(wxConfigBase* store) : store_(store) {}

    // Every question in the store's group order. A group written by hand or
    // by an older program loads sane: the answer count held to 1..5, a
    // correct answer outside the answers read as none, a missing id taken
    // from the group's name.
    PollQuestionList LoadAll() const;
    // Writes the question's group (creating it).
    void Save(const PollQuestion& question) const;
    // Removes the question's group with all its keys.
    void Delete(const PollQuestion& question) const;

    // "%x" of the id, as the group is named.
    static wxString GroupName(int32_t id);
    wxConfigBase* GetStore() const { return store_; }

private:
    void LoadQuestion(const wxString& group, PollQuestion& question) const;

    wxConfigBase* store_;
};
