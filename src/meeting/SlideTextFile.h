// The slide converter's text file of one slide: its title and its text blocks,
// each written between double quotes. GUI thread only.
#pragma once

#include "net/XmlFile.h"

class SlideTextFile : public XmlFile {
public:
    explicit SlideTextFile(const wxString& path);

    // Writes nothing: the converter writes these files.
    bool Write(XmlNode& root) override;
    // Takes the title and the text blocks (joined by line feeds) of the first
    // Slide element, without their quotes. Always succeeds.
    bool Read(XmlNode& root) override;

    wxString title;
    wxString text;
};
