// A viewer background: a small XML file beside its two JPEG pictures (one for
// a meeting in progress, one for the wait before it) with the placement of the
// whiteboard, slides and shared screen. The main window keeps the list.
#pragma once

#include "net/XmlFile.h"

#include <cstdint>
#include <vector>
#include <wx/string.h>

struct BackgroundZoom {
    int32_t x = 0;
    int32_t y = 0;
    int16_t scale = 100;  // percent
    int16_t steps = 0;
};

class BackgroundFile : public XmlFile {
public:
    // folder ends with "/"; the file's path is folder + fileName.
    BackgroundFile(const wxString& folder, const wxString& fileName);

    // The root "background" with three "zoom" children named by their
    // attribute name (whiteboard, slide, screen).
    bool Write(XmlNode& root) override;
    // Reads the first "background" element; zoom records in both forms
    // ("zoom name=..." and elements named whiteboard, slide, screen). False,
    // the file unusable, when a picture is not a plain file name of the folder.
    bool Read(XmlNode& root) override;

    // The name as lists show it: the shipped backgrounds' names ("Blue") in
    // the user's language, every other name as stored. The stored name stays
    // the background's key in rooms and files.
    wxString DisplayName() const;

    wxString folder;
    wxString fileName;
    wxString name;
    wxString startFile;  // shown while a meeting is in progress
    wxString waitFile;   // shown while no meeting is in progress
    BackgroundZoom slideZoom;
    BackgroundZoom screenZoom;
    BackgroundZoom whiteboardZoom;
};

// Fills list (emptied first, the old entries deleted) with the backgrounds of
// the folder's .xml files; a file that does not load is logged and skipped.
void LoadBackgroundList(const wxString& folder, std::vector<BackgroundFile*>& list);

// The main window's list, which the rooms choose from (not owned; null when
// none). GUI thread only.
void SetViewerBackgrounds(std::vector<BackgroundFile*>* list);
const std::vector<BackgroundFile*>& GetViewerBackgrounds();
// Appends a background to the main window's list, which owns it from then on;
// deleted at once when no list is registered.
void AddViewerBackground(BackgroundFile* background);
// The shipped backgrounds beside the program, and the folder of the ones the
// user made ("backgrounds/" in the user's data folder).
constexpr const char* kShippedBackgroundFolder = "res/backgrounds/";
// Made when missing if create is set.
wxString GetUserBackgroundFolder(bool create = true);
// Fills list (emptied first) with the shipped backgrounds, then the user's.
void LoadAllBackgrounds(std::vector<BackgroundFile*>& list);
// Reloads the main window's list from both folders.
void ReloadViewerBackgrounds();
