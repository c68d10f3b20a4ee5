// Outside bytes read the way the program loads its own XML files, and the
// check that what a record writes reads back the same. For the fuzz targets
// of the file readers; each target links the reader it runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/log.h>

#include "net/XmlFile.h"
#include "util/TextUtil.h"
#include "xml/XmlDocument.h"

namespace fuzzfiles {

// Ends the run with what went wrong and the text concerned.
[[noreturn]] inline void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s:\n%s\n", what, text.c_str());
    std::abort();
}

// Keeps the readers' reports ("Invalid file", ...) off the screen.
inline void Quiet()
{
    static const bool quiet = [] {
        wxLog::EnableLogging(false);
        return true;
    }();
    (void)quiet;
}

// Parses the bytes as XmlFile::Load does; false where it refuses them.
inline bool ParseAsLoaded(const char* data, size_t size, XmlDocument& document)
{
    return size >= 2 && XmlParseDocumentUtf8(data, size, document, XmlFieldFileFlags);
}

// Runs read(root) on the tree XmlFile::Load would hand a reader for the
// input, the reader's reports kept quiet; nothing where Load refuses it.
// The fuzz target's result.
template <class Read>
int ReadInput(const uint8_t* data, size_t size, Read read)
{
    Quiet();
    XmlDocument document;
    if (ParseAsLoaded(reinterpret_cast<const char*>(data), size, document)) {
        XmlNode root = document.GetRoot();
        read(root);
    }
    return 0;
}

// The text the record writes, in the form the program stores.
inline std::string WrittenText(XmlFile& file)
{
    XmlDocument document;
    XmlNode root = document.GetRoot();
    file.Write(root);
    wxString text;
    XmlToString(root, text);
    if (!IsUnicodeText(text))
        Fail("written text holds a value that is no character", text.utf8_string());
    return text.utf8_string();
}

// The text a record wrote must load into a fresh record that writes it again
// unchanged.
inline void CheckReadsBack(const std::string& text, XmlFile& fresh)
{
    XmlDocument document;
    if (!ParseAsLoaded(text.data(), text.size(), document))
        Fail("written text does not parse", text);
    XmlNode root = document.GetRoot();
    if (!fresh.Read(root))
        Fail("written text is refused", text);
    if (WrittenText(fresh) != text)
        Fail("written text reads back otherwise", text + "\n---\n" + WrittenText(fresh));
}

}  // namespace fuzzfiles
