// Which text from the messenger client answers the command the link sent.
// The client also sends notifications at any time, so a reply is recognised
// by its leading words, never by a word found somewhere in it. No GUI types.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class ReplyExpectation {
public:
    // Nothing is awaited: no text matches.
    ReplyExpectation() = default;
    // A text whose first words are exactly these (case counts).
    static ReplyExpectation LeadingWords(const wxArrayString& words);
    // The final answer to "MESSAGE": "MESSAGE <id> ... SENT", or a
    // "MESSAGE <id> ..." text naming a FAILUREREASON.
    static ReplyExpectation ChatMessage();

    // True when text is the awaited reply. A text beginning with the word
    // "ERROR" answers every command.
    bool Matches(const wxString& text) const;

private:
    enum Kind { kNothing, kLeading, kChat };
    Kind kind_ = kNothing;
    wxArrayString words_;
};

// The blank-separated words of a reply, empty ones dropped.
wxArrayString ReplyWords(const wxString& text);
// True when the reply's first word is word.
bool ReplyStartsWith(const wxString& text, const wxString& word);
// True when a chat message reply says that the message was delivered.
bool IsChatMessageSent(const wxString& reply);
