// The poll questions in the settings, the rules of an edited question, new
// ids, and the numbers of a poll script reply. No display.
#include "features/PollResults.h"
#include "features/PollStore.h"
#include "net/SettingsFixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

wxArrayString Texts(std::initializer_list<const char*> texts)
{
    wxArrayString list;
    for (const char* text : texts)
        list.Add(wxString::FromUTF8(text));
    return list;
}

// Takes the name from the program's own rule, so the loaded name can be compared with what an
// edited question would have.
PollQuestion MakeQuestion(int32_t id, const char* text, std::initializer_list<const char*> answers, int correct)
{
    PollQuestion question;
    question.id = id;
    question.text = wxString::FromUTF8(text);
    question.name = MakePollQuestionName(question.text);
    question.choices = Texts(answers);
    question.correct = correct;
    return question;
}

TEST(PollStoreTest, QuestionsRoundTripThroughAFreshStoreOnTheSameFile)
{
    TempSettings settings;
    const PollStore store(&settings.Store());
    const PollQuestion first = MakeQuestion(0x5f3a0001, "Tea & \"biscuits\" or <coffee>? é 😀", {"Tea", "Coffee"}, 1);
    // A negative id is stored under its unsigned 32-bit hex form, so -1 becomes the group
    // "ffffffff", and it must come back as -1.
    const PollQuestion second = MakeQuestion(-1, "Rate it", {"Good", "Fair", "Poor", "Bad", "Worse"}, -1);
    settings.Store().SetPath("/Options");
    store.Save(first);
    store.Save(second);
    EXPECT_EQ("/Options", settings.Store().GetPath());  // the caller's path comes back

    // Reads the settings anew from the file, so what is checked was really written out and not
    // just held in memory.
    auto reopened = settings.Reopen();
    const PollQuestionList loaded = PollStore(reopened.get()).LoadAll();
    ASSERT_EQ(2u, loaded.size());
    for (const PollQuestion* expected : {&first, &second}) {
        // Searched by id because the order of the loaded questions is not part of what is tested.
        const auto found = std::find_if(loaded.begin(), loaded.end(),
                                        [&](const auto& q) { return q->id == expected->id; });
        ASSERT_NE(loaded.end(), found) << expected->id;
        EXPECT_EQ(expected->name, (*found)->name);
        EXPECT_EQ(expected->text, (*found)->text);
        EXPECT_EQ(expected->choices, (*found)->choices);
        EXPECT_EQ(expected->correct, (*found)->correct);
    }
    EXPECT_TRUE(reopened->HasGroup("/Polling/5f3a0001"));
    EXPECT_TRUE(reopened->HasGroup("/Polling/ffffffff"));

    PollStore(reopened.get()).Delete(first);
    EXPECT_FALSE(reopened->HasGroup("/Polling/5f3a0001"));
    EXPECT_EQ(1u, PollStore(reopened.get()).LoadAll().size());
}

// Saving three answers over five leaves the keys of D and E behind, so a loader must go by the
// stored count and not by the keys it finds. The correct answer changes from 4 to -1 along with
// it, as E is no longer among the answers.
TEST(PollStoreTest, AShortenedQuestionKeepsOldAnswerKeysButLoadsItsCount)
{
    TempSettings settings;
    const PollStore store(&settings.Store());
    PollQuestion question = MakeQuestion(7, "Which?", {"a", "b", "c", "d", "e"}, 4);
    store.Save(question);
    question.choices = Texts({"a", "b", "c"});
    question.correct = -1;
    store.Save(question);
    EXPECT_TRUE(settings.Store().HasEntry("/Polling/7/ChoiceD"));
    EXPECT_TRUE(settings.Store().HasEntry("/Polling/7/ChoiceE"));
    const PollQuestionList loaded = store.LoadAll();
    ASSERT_EQ(1u, loaded.size());
    EXPECT_EQ(Texts({"a", "b", "c"}), loaded[0]->choices);
    EXPECT_EQ(-1, loaded[0]->correct);
}

// Groups written by hand or by older programs load as sane questions.
TEST(PollStoreTest, DamagedGroupsLoadSane)
{
    // The rules the rows hold to: a stored count is brought into 1 to 5 (9 gives 5, 0 and -4 give
    // 1), and missing answers load as empty texts. Without a count, answers are taken up to the
    // first gap, so A, B and D give two. A correct answer must be below the count: 2 with two
    // answers becomes -1.
    const struct {
        const char* name;
        // The id in hex. The name decides over the ID key: group "b5" with a stored ID of 12 loads
        // as 0xb5.
        const char* group;
        std::vector<std::pair<const char*, const char*>> keys;  // value "#n" is an integer
        int32_t id;
        std::vector<const char*> answers;
        int correct;
    } cases[] = {
        {"count above five", "a1", {{"ID", "#161"}, {"ChoiceCount", "#9"}, {"ChoiceA", "1"}, {"ChoiceF", "x"}, {"CorrectAnswer", "#7"}},
         0xa1, {"1", "", "", "", ""}, -1},
        {"count zero", "a2", {{"ID", "#162"}, {"ChoiceCount", "#0"}, {"ChoiceA", "yes"}, {"CorrectAnswer", "#0"}},
         0xa2, {"yes"}, 0},
        {"count negative", "a3", {{"ID", "#163"}, {"ChoiceCount", "#-4"}, {"CorrectAnswer", "#-9"}}, 0xa3, {""}, -1},
        {"correct beyond the answers", "a4", {{"ID", "#164"}, {"ChoiceCount", "#2"}, {"ChoiceA", "p"}, {"ChoiceB", "q"}, {"CorrectAnswer", "#2"}},
         0xa4, {"p", "q"}, -1},
        {"no ID: from the group name", "7fffffff", {{"ChoiceCount", "#1"}, {"ChoiceA", "z"}}, INT32_MAX, {"z"}, -1},
        {"ID that disagrees with the group", "b5", {{"ID", "#12"}, {"ChoiceCount", "#1"}, {"ChoiceA", "z"}}, 0xb5, {"z"}, -1},
        {"no count: the answers present", "c6", {{"ID", "#198"}, {"ChoiceA", "x"}, {"ChoiceB", "y"}, {"ChoiceD", "w"}}, 0xc6, {"x", "y"}, -1},
        {"nothing at all", "d7", {{"QuestionText", "bare"}}, 0xd7, {""}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempSettings settings;
        for (const auto& [key, value] : c.keys) {
            const wxString path = wxString("/Polling/") + c.group + "/" + key;
            // The type matters as well as the text, since the program stores these keys as
            // numbers; "#-4" is written as the integer -4.
            if (value[0] == '#')
                settings.Store().Write(path, std::stol(value + 1));
            else
                settings.Store().Write(path, wxString::FromUTF8(value));
        }
        const PollQuestionList loaded = PollStore(&settings.Store()).LoadAll();
        ASSERT_EQ(1u, loaded.size());
        EXPECT_EQ(c.id, loaded[0]->id);
        wxArrayString answers;
        for (const char* answer : c.answers)
            answers.Add(answer);
        EXPECT_EQ(answers, loaded[0]->choices);
        EXPECT_EQ(c.correct, loaded[0]->correct);
    }
}

// A null store is allowed: saving and deleting do nothing, and loading gives an empty list.
TEST(PollStoreTest, WithoutAStoreNothingIsLoadedOrWritten)
{
    const PollStore store(nullptr);
    store.Save(MakeQuestion(1, "q", {"a"}, -1));
    store.Delete(MakeQuestion(1, "q", {"a"}, -1));
    EXPECT_TRUE(store.LoadAll().empty());
}

TEST(PollStoreTest, EditedQuestionRules)
{
    EXPECT_EQ(wxString(32, 'x'), MakePollQuestionName(wxString(40, 'x')));
    EXPECT_EQ("  ", MakePollQuestionName("  "));
    // Answers count up to the first empty one, so "a", "b", "", "d" gives 2. If the first is empty
    // the count is 0 and the check reports EmptyAnswers, even though "b" follows.
    const struct {
        const char* text;
        std::initializer_list<const char*> answers;
        PollCheck check;
        int count;
    } cases[] = {
        {"", {"a"}, PollCheck::EmptyQuestion, 1},
        {"   ", {"a"}, PollCheck::Ok, 1},  // blanks are a question
        {"q", {"", "b"}, PollCheck::EmptyAnswers, 0},
        {"q", {"a", "b", "", "d"}, PollCheck::Ok, 2},  // answers after a gap are ignored
        {"q", {"a", "b", "c", "d", "e"}, PollCheck::Ok, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.check, CheckPollQuestion(c.text, Texts(c.answers)));
        EXPECT_EQ(c.count, CountPollAnswers(Texts(c.answers)));
    }
}

TEST(PollStoreTest, NewIdsAreUniquePositiveAndValidAfter2038)
{
    TempSettings settings;
    PollQuestionList questions;
    // Milliseconds since 1970. The 250 must drop out, as ids are made of whole seconds.
    const wxLongLong now = wxLongLong(1700000000LL) * 1000 + 250;
    // Three questions in the same second get three ids.
    for (int i = 0; i < 3; ++i) {
        auto question = std::make_unique<PollQuestion>();
        // The new question joins the list before the next id is made, because that list is how a
        // taken id is noticed; the next free number is then used.
        question->id = MakeNewPollId(questions, &settings.Store(), now);
        questions.push_back(std::move(question));
    }
    EXPECT_EQ(1700000000, questions[0]->id);
    EXPECT_EQ(1700000001, questions[1]->id);
    EXPECT_EQ(1700000002, questions[2]->id);
    // A group in the store that no list holds is also avoided.
    settings.Store().Write("/Polling/" + PollStore::GroupName(1700000003) + "/ID", 1700000003L);
    // Three seconds later the clock gives 1700000003, which is taken in the store alone, so the id
    // moves on to 1700000004.
    EXPECT_EQ(1700000004, MakeNewPollId(questions, &settings.Store(), now + 3000));
    // After 2038 and before 1970 ids stay positive.
    const PollQuestionList none;
    // Widened to 64 bits before the addition, since INT32_MAX + 1000 would overflow an int. The
    // result is a number of seconds that a 32-bit id cannot hold.
    const wxLongLong after2038 = wxLongLong(int64_t(INT32_MAX) + 1000) * 1000;
    EXPECT_GT(MakeNewPollId(none, nullptr, after2038), 0);
    EXPECT_EQ(1, MakeNewPollId(none, nullptr, wxLongLong(-5000)));
    // The last second that fits in 32 bits, the edge between the two ranges.
    EXPECT_GT(MakeNewPollId(none, nullptr, wxLongLong(int64_t(INT32_MAX) * 1000)), 0);
}

TEST(PollResultsTest, RepliesAreScannedFieldByField)
{
    // The scan runs from the start of the reply and stops at the first mismatch, so in
    // "total=4&a=1&b=x&c=3" the c is not reached. Acceptance is a separate matter: text before
    // "total=" stops the scan at once yet is still accepted. Numbers outside 32 bits are held at
    // the nearest limit.
    const struct {
        const char* reply;
        bool accepted;
        int32_t total;
        std::array<int32_t, 5> counts;
    } cases[] = {
        {"total=0&a=0&b=0&c=0&d=0&e=0", true, 0, {0, 0, 0, 0, 0}},
        {"total=3&a=1&b=2&c=0&d=0&e=0", true, 3, {1, 2, 0, 0, 0}},
        {"total=4&a=1", true, 4, {1, 9, 9, 9, 9}},            // the rest keep their values
        {"total=4&a=1&b=x&c=3", true, 4, {1, 9, 9, 9, 9}},    // a mismatch ends the scan
        {"ok total=5&a=5", true, 7, {9, 9, 9, 9, 9}},         // accepted, nothing stored
        {"ERROR", false, 7, {9, 9, 9, 9, 9}},
        {"", false, 7, {9, 9, 9, 9, 9}},
        {"total=99999999999&a=-99999999999&b=2147483647", true, INT32_MAX, {INT32_MIN, INT32_MAX, 9, 9, 9}},
        {"total= 6&a=-2", true, 6, {-2, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        PollCounts numbers;
        // Starting values that differ from the replies' own numbers, so a field the parser left
        // alone can be told from one it set to 0.
        numbers.total = 7;
        numbers.counts = {9, 9, 9, 9, 9};
        EXPECT_EQ(c.accepted, ParsePollReply(c.reply, numbers));
        EXPECT_EQ(c.total, numbers.total);
        EXPECT_EQ(c.counts, numbers.counts);
    }
}

TEST(PollResultsTest, BarsAndPercentagesStayInRange)
{
    // A bar is 100 x count / total, cut to a whole number and kept within 0 to 100; a total of
    // zero or below gives 0. The line shows the count unchanged beside the limited percentage, so
    // 7 of 3 reads "7" and "100%".
    const struct {
        int32_t count, total;
        int value;
        const char* line;
    } cases[] = {
        {0, 0, 0, "0\n0%"},
        {5, 0, 0, "5\n0%"},
        {1, 3, 33, "1\n33%"},
        {2, 3, 66, "2\n66%"},
        {3, 3, 100, "3\n100%"},
        {-4, 3, 0, "-4\n0%"},
        {7, 3, 100, "7\n100%"},                        // more than the total
        {INT32_MAX, INT32_MAX, 100, "2147483647\n100%"},  // 100 x count overflows 32 bits
        {INT32_MAX - 1, INT32_MAX, 99, "2147483646\n99%"},
        {1, -5, 0, "1\n0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.total));
        // 100 is the bar's full range. The line is made from the bar's value and the same range,
        // so the two cannot disagree.
        const int value = PollBarValue(c.count, c.total, 100);
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.line, PollCountLine(c.count, value, 100).utf8_string());
    }
}

}  // namespace
