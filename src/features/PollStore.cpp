/*
 * Keeps poll questions in a wxConfig store and applies the rules an edited question must pass
 * before it is kept. A new question gets its id from MakeNewPollId, and that id, written in
 * hexadecimal, names the group that Save, LoadAll and Delete work on. These three move the store's
 * current path into the polling group and leave it to a PathKeeper to put the path back, so
 * callers see it unchanged. Loading repairs odd values as it reads them, while saving writes the
 * fields as given, apart from a cap on the number of answers.
 */
#include "features/PollStore.h"

#include <algorithm>
#include <wx/config.h>

namespace {

// The leading slash makes this an absolute path, so SetPath reaches the group wherever the store
// currently stands.
const char kPollingGroup[] = "/Polling";
const char* const kChoiceKeys[kPollAnswerRows] = {"ChoiceA", "ChoiceB", "ChoiceC", "ChoiceD", "ChoiceE"};

// Notes the store's path and goes back to it at the end of the scope.
class PathKeeper {
public:
    // The path is copied here, before the caller moves it. Declare the keeper ahead of the first
    // SetPath, or the wrong path is restored.
    explicit PathKeeper(wxConfigBase* store) : store_(store), path_(store->GetPath()) {}
    ~PathKeeper() { store_->SetPath(path_); }
    PathKeeper(const PathKeeper&) = delete;
    PathKeeper& operator=(const PathKeeper&) = delete;

private:
    wxConfigBase* store_;
    wxString path_;
};

// Looks in the list as well as the store, because a question just added may not be saved yet. With
// a null store the list alone decides.
bool IdTaken(const PollQuestionList& questions, const wxConfigBase* store, int32_t id)
{
    for (const auto& question : questions) {
        if (question->id == id)
            return true;
    }
    return store && store->HasGroup(wxString(kPollingGroup) + "/" + PollStore::GroupName(id));
}

}  // namespace

wxString MakePollQuestionName(const wxString& text)
{
    return text.Left(kPollNameLength);
}

int CountPollAnswers(const wxArrayString& answerTexts)
{
    // An empty answer ends the count even if later ones are filled: "Yes", "No", "", "Maybe" gives
    // 2. The array may hold fewer than five texts.
    int count = 0;
    while (count < kPollAnswerRows && count < int(answerTexts.size()) && !answerTexts[count].empty())
        ++count;
    return count;
}

PollCheck CheckPollQuestion(const wxString& text, const wxArrayString& answerTexts)
{
    // The question is tested before the answers, so when both are empty the result is
    // EmptyQuestion. A text of blanks passes, since nothing is trimmed.
    if (MakePollQuestionName(text).empty())
        return PollCheck::EmptyQuestion;
    if (CountPollAnswers(answerTexts) == 0)
        return PollCheck::EmptyAnswers;
    return PollCheck::Ok;
}

// Example: 1700000000000 ms gives 1700000000 s, which is below the limit and is tried first. A
// taken id moves on by one until a free one is found.
int32_t MakeNewPollId(const PollQuestionList& questions, const wxConfigBase* store, wxLongLong nowMs)
{
    constexpr int64_t kIdLimit = INT32_MAX;
    // A clock before 1970 is held to 0 here and becomes id 1 in the loop.
    const int64_t seconds = std::max<int64_t>(nowMs.GetValue(), 0) / 1000;
    // The remainder is at most INT32_MAX - 1, so the cast cannot overflow. 2147483647 seconds
    // gives 0, which the loop turns into 1.
    int32_t id = int32_t(seconds % kIdLimit);
    for (;;) {
        if (id <= 0)
            id = 1;
        if (!IdTaken(questions, store, id))
            return id;
        // Wraps to 1 by hand, because adding one to INT32_MAX would be signed overflow.
        id = id == INT32_MAX ? 1 : id + 1;
    }
}

wxString PollStore::GroupName(int32_t id)
{
    // The id is printed as unsigned, so a negative one has a name too: 255 gives "ff" and -1 gives
    // "ffffffff".
    return wxString::Format("%x", unsigned(uint32_t(id)));
}

PollQuestionList PollStore::LoadAll() const
{
    PollQuestionList questions;
    if (!store_ || !store_->HasGroup(kPollingGroup))
        return questions;
    PathKeeper keeper(store_);
    store_->SetPath(kPollingGroup);
    wxArrayString groups;
    wxString group;
    long cookie = 0;
    // The names are gathered before any question is read, because the enumeration works on the
    // current path and loading moves that path.
    for (bool more = store_->GetFirstGroup(group, cookie); more; more = store_->GetNextGroup(group, cookie))
        groups.Add(group);
    for (const wxString& name : groups) {
        auto question = std::make_unique<PollQuestion>();
        store_->SetPath(name);
        LoadQuestion(name, *question);
        // Steps back up to the polling group, since the next name is relative to it.
        store_->SetPath("..");
        questions.push_back(std::move(question));
    }
    return questions;
}

// Reads keys relative to the current path, so the caller must already have entered the question's
// group.
void PollStore::LoadQuestion(const wxString& group, PollQuestion& question) const
{
    // The group name is what Save and Delete reach, so it wins over an ID
    // key that disagrees with it.
    long id = 0;
    // A long may have 64 bits, so the value is checked against the 32-bit range before it is
    // narrowed.
    const bool hasId = store_->Read("ID", &id) && id >= INT32_MIN && id <= INT32_MAX;
    unsigned long fromName = 0;
    // Case is ignored, so a group "FF" agrees with ID 255. If group "ff" holds ID 7, the name wins
    // and the id becomes 255. A name that is not hexadecimal falls back to the ID key, or to 0
    // without one.
    if (hasId && GroupName(int32_t(id)).IsSameAs(group, false))
        question.id = int32_t(id);
    else if (group.ToULong(&fromName, 16) && fromName <= UINT32_MAX)
        question.id = int32_t(uint32_t(fromName));
    else
        question.id = hasId ? int32_t(id) : 0;
    question.name = store_->Read("QuestionName", wxString());
    question.text = store_->Read("QuestionText", wxString());
    long count = 0;
    // Without a stored count, the answer keys present from A onward are counted up to the first
    // gap.
    if (!store_->Read("ChoiceCount", &count)) {
        while (count < kPollAnswerRows && store_->HasEntry(kChoiceKeys[count]))
            ++count;
    }
    // A stored 9 becomes 5 and a 0 becomes 1, which keeps the index into kChoiceKeys in range and
    // gives a loaded question at least one answer, perhaps an empty one.
    count = std::clamp<long>(count, 1, kPollAnswerRows);
    long correct = -1;
    // Compared with the count after clamping, so an accepted index points at an answer that is
    // loaded below.
    if (!store_->Read("CorrectAnswer", &correct) || correct < 0 || correct >= count)
        correct = -1;
    question.correct = int32_t(correct);
    question.choices.clear();
    for (long i = 0; i < count; ++i)
        question.choices.Add(store_->Read(kChoiceKeys[i], wxString()));
}

void PollStore::Save(const PollQuestion& question) const
{
    if (!store_)
        return;
    PathKeeper keeper(store_);
    store_->SetPath(kPollingGroup);
    // Relative to the polling group entered just before; the two steps must stay in this order.
    store_->SetPath(GroupName(question.id));
    const int count = std::min<int>(int(question.choices.size()), kPollAnswerRows);
    store_->Write("ID", long(question.id));
    store_->Write("QuestionName", question.name);
    store_->Write("QuestionText", question.text);
    for (int i = 0; i < count; ++i)
        store_->Write(kChoiceKeys[i], question.choices[i]);
    // LoadQuestion reads as many answers as this says, so answer keys beyond it are not loaded.
    store_->Write("ChoiceCount", long(count));
    store_->Write("CorrectAnswer", long(question.correct));
    store_->Flush();
}

void PollStore::Delete(const PollQuestion& question) const
{
    if (!store_)
        return;
    PathKeeper keeper(store_);
    store_->SetPath(kPollingGroup);
    // The name is looked up below the current path, so the polling group has to be entered first.
    store_->DeleteGroup(GroupName(question.id));
    store_->Flush();
}
