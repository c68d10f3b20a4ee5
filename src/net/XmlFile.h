// Base of the program's XML files: where a file lives (a local path, or a path
// on the meeting site reached through a site connection) and how it is loaded
// and saved; subclasses turn trees into their fields and back. It lives beside
// the transfer code because site files need it; the XML library stays free of
// network code. GUI thread only.
#pragma once

#include "xml/XmlDocument.h"
#include "xml/XmlNode.h"

#include <wx/string.h>

class SiteConnection;
class wxOutputStream;

// The node written in the pretty form (tabs, a line feed after every node).
void XmlToString(const XmlNode& node, wxString& out);
// With a stream: the text written to it as UTF-8 (WriteTextFile's result).
// Without: the text stored in out when given; true.
bool XmlSaveText(wxOutputStream* stream, const XmlNode& node, wxString* out);
// Appends the declaration (version 1.0, encoding UTF-8) to the document node.
void XmlAddDeclaration(XmlDocument& document, XmlNode root);

class XmlFile {
public:
    // site (not owned) may be null: the path is then local.
    XmlFile(const wxString& path, SiteConnection* site, bool viaFtp);
    virtual ~XmlFile() = default;

    // Produces the text and stores it: locally (written whole or not at all),
    // through the site's upload command or by FTP; an empty path only produces it.
    virtual bool Save();
    // True when the text was obtained and XmlFile::Read accepted its tree.
    virtual bool Load();
    // Fill the tree under the document node / take the fields from it.
    virtual bool Write(XmlNode& root);
    virtual bool Read(XmlNode& root);

    const wxString& GetPath() const { return path_; }
    void SetPath(const wxString& path) { path_ = path; }
    SiteConnection* GetSite() const { return site_; }
    void SetSite(SiteConnection* site, bool viaFtp)
    {
        site_ = site;
        viaFtp_ = viaFtp;
    }
    void SetWithDeclaration(bool on) { withDeclaration_ = on; }
    // For a site file that the site's scripts append to while it is read: a
    // text that comes back not well-formed (a read that met an append half
    // done) is fetched again, up to reads times in all, after a short pause
    // that doubles each time.
    void SetReads(int reads) { reads_ = reads; }
    // True when the last Load got a text but no well-formed XML.
    bool WasMalformed() const { return malformed_; }
    // The text of the last save that produced one (empty path or site save).
    const wxString& GetLastText() const { return lastText_; }

private:
    bool SaveLocal(const XmlNode& root);
    XmlReadResult ReadLocal(XmlDocument& document) const;
    // Reads and parses the text once; false with malformed_ set when text
    // came but was not well-formed.
    bool LoadDocument(XmlDocument& document);

    wxString path_;
    SiteConnection* site_;
    bool viaFtp_;
    bool withDeclaration_ = false;
    wxString lastText_;
    int reads_ = 1;
    bool malformed_ = false;
};
