// Texts of meeting events for the tests: the stored and the sent form as the
// program writes them, and xmllint's verdict on a list. Header-only.
#pragma once

#include "meeting/MeetingEvent.h"
#include "net/XmlFile.h"
#include "support/TestSupport.h"
#include "xml/XmlDocument.h"

#include <string>

namespace eventtest {

// The stored "event" element (stored = true) or the posted body, as UTF-8.
inline std::string EventText(const MeetingEvent& event, bool stored)
{
    XmlDocument document;
    XmlNode root = document.GetRoot();
    if (stored)
        event.WriteXml(root);
    else
        event.WriteBody(root);
    wxString text;
    XmlToString(root, text);
    return text.utf8_string();
}

// True when xmllint reads the text as well-formed XML; output gets its messages.
inline bool XmllintAccepts(const std::string& text, std::string* output)
{
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.File("list.xml"), text);
    return testsupport::RunCommand({"xmllint", "--noout", dir.File("list.xml")}, output) == 0;
}

}  // namespace eventtest
