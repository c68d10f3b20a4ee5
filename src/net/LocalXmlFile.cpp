/*
 * Moves an XML tree between memory and a file. Save lets the subclass's Write fill a fresh
 * document before any file is opened, so a refusal leaves the disk untouched; Load parses the file
 * and hands the document's root to the subclass's Read. The Write and Read here accept without
 * touching the tree, so a subclass overrides just the direction it needs.
 */
#include "net/LocalXmlFile.h"

#include "util/Files.h"
#include "util/Log.h"
#include "xml/XmlDocument.h"
#include "xml/XmlNode.h"

#include <sstream>
#include <vector>
#include <wx/filename.h>
#include <wx/wfstream.h>

bool LocalXmlFile::Save()
{
    XmlDocument document;
    XmlNode root = document.GetRoot();
    if (!Write(root))
        return false;
    std::wostringstream text;
    text << root;

    wxTempFileOutputStream out(path_);
    if (!out.IsOk()) {
        ReportError("Couldn't write file '%s'.", path_);
        return false;
    }
    if (!WriteTextFile(out, wxString(text.str()), wxConvUTF8)) {
        // Without Commit the old file stays as it was; Discard drops the temporary one.
        out.Discard();
        return false;
    }
    if (!out.Commit()) {
        ReportError("Couldn't write file '%s'.", path_);
        return false;
    }
    return true;
}

bool LocalXmlFile::Load()
{
    if (path_.empty() || !wxFileName::FileExists(path_))
        return false;
    wxFileInputStream in(path_);
    wxString text;
    if (!in.IsOk() || !ReadFile(in, text, wxConvUTF8))
        return false;
    if (text.length() < 2)
        return false;

    // The parse works in place: the buffer lives until Read has returned.
    std::vector<wchar_t> buffer(text.wc_str(), text.wc_str() + text.length() + 1);
    XmlDocument document;
    XmlParseDocument(buffer.data(), document);
    XmlNode root = document.GetRoot();
    return Read(root);
}

bool LocalXmlFile::Write(XmlNode&)
{
    return true;
}

bool LocalXmlFile::Read(XmlNode&)
{
    return true;
}
