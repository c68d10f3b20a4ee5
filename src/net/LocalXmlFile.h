// Loading and saving of the program's XML files kept on this computer: a
// subclass turns a tree into its fields (Read) and its fields into a tree
// (Write); this class does the file work. It offers the local part of the
// program's XML file base, whose operations it mirrors, so the profile and
// initialisation files can move onto that base unchanged.
#pragma once

#include <wx/string.h>

class XmlNode;

class LocalXmlFile {
public:
    explicit LocalXmlFile(const wxString& path) : path_(path) {}
    virtual ~LocalXmlFile() = default;

    // Writes the tree that Write builds to the path as UTF-8, through a
    // temporary file renamed over the old one, so a failed save loses nothing.
    // False, reported, when Write refuses or the file cannot be written.
    virtual bool Save();
    // Reads and parses the file and hands the tree to Read. False without a
    // message for an empty path, a missing file or a text of fewer than two
    // characters; false, reported, for an unreadable file; else Read's result.
    virtual bool Load();
    // Fills the tree under the document node; true.
    virtual bool Write(XmlNode& root);
    // Takes the fields from the tree under the document node; true.
    virtual bool Read(XmlNode& root);

    const wxString& GetPath() const { return path_; }

private:
    wxString path_;
};
