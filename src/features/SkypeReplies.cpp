/*
 * Decides whether a client text answers the pending command by cutting it into words and comparing
 * those by position, so every test here goes through ReplyWords.
 */
#include "features/SkypeReplies.h"

#include "util/TextUtil.h"

wxArrayString ReplyWords(const wxString& text)
{
    wxArrayString words;
    SplitString(text, words, ' ', true, false);
    return words;
}

bool ReplyStartsWith(const wxString& text, const wxString& word)
{
    const wxArrayString words = ReplyWords(text);
    return !words.empty() && words[0] == word;
}

bool IsChatMessageSent(const wxString& reply)
{
    const wxArrayString words = ReplyWords(reply);
    // "MESSAGE 12 STATUS SENT" passes; "MESSAGE 12 STATUS SENDING" does not, since the last word
    // must be SENT.
    return words.size() >= 2 && words[0] == "MESSAGE" && words.Last() == "SENT";
}

ReplyExpectation ReplyExpectation::LeadingWords(const wxArrayString& words)
{
    ReplyExpectation expectation;
    expectation.kind_ = kLeading;
    expectation.words_ = words;
    return expectation;
}

ReplyExpectation ReplyExpectation::ChatMessage()
{
    ReplyExpectation expectation;
    expectation.kind_ = kChat;
    return expectation;
}

bool ReplyExpectation::Matches(const wxString& text) const
{
    // Tested before the ERROR rule, so an ERROR that arrives while nothing is awaited matches
    // nothing.
    if (kind_ == kNothing)
        return false;
    const wxArrayString words = ReplyWords(text);
    if (words.empty())
        return false;
    if (words[0] == "ERROR")
        return true;
    if (kind_ == kChat)
        return IsChatMessageSent(text) || (words[0] == "MESSAGE" && words.Index("FAILUREREASON") != wxNOT_FOUND);
    // Keeps words[i] in range below; extra words after the expected ones are allowed.
    if (words.size() < words_.size())
        return false;
    for (size_t i = 0; i < words_.size(); ++i)
        if (words[i] != words_[i])
            return false;
    return true;
}
