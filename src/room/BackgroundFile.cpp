/*
 * Stores viewer backgrounds as XML and loads whole folders of them into lists of owned pointers.
 * LoadBackgroundList creates one BackgroundFile per file and keeps those that load;
 * LoadAllBackgrounds combines the shipped and user folders this way. A file-wide pointer refers to
 * the registered viewer list, which the add, get and reload functions use without locking.
 */
#include "room/BackgroundFile.h"

#include "meeting/MeetingEventXml.h"
#include "room/RoomRules.h"
#include "util/Files.h"
#include "util/Log.h"
#include "xml/XmlAttribute.h"

#include <algorithm>

#include <wx/dir.h>
#include <wx/intl.h>

using namespace eventxml;

namespace {

void WriteZoom(XmlNode& parent, const wchar_t* name, const BackgroundZoom& zoom)
{
    XmlNode element = AppendElement(parent, L"zoom");
    element.AppendAttribute(L"name", name);
    PutNumber(element, L"x", zoom.x);
    PutNumber(element, L"y", zoom.y);
    PutNumber(element, L"scale", zoom.scale);
    PutNumber(element, L"steps", zoom.steps);
}

void ReadZoom(const XmlNode& element, BackgroundZoom& zoom)
{
    zoom.x = GetNumber(element, L"x");
    zoom.y = GetNumber(element, L"y");
    // Scale and steps are 16-bit values: a larger number keeps its low bits.
    zoom.scale = static_cast<int16_t>(GetNumber(element, L"scale"));
    zoom.steps = static_cast<int16_t>(GetNumber(element, L"steps"));
}

// Null until a list is registered. The list must outlive its registration or be replaced by null
// first.
std::vector<BackgroundFile*>* viewerBackgrounds = nullptr;

}  // namespace

void SetViewerBackgrounds(std::vector<BackgroundFile*>* list)
{
    viewerBackgrounds = list;
}

const std::vector<BackgroundFile*>& GetViewerBackgrounds()
{
    // Static, so the returned reference stays valid when no list is registered.
    static const std::vector<BackgroundFile*> none;
    return viewerBackgrounds ? *viewerBackgrounds : none;
}

// Takes ownership in either case: without a list the object is gone on return, so the caller must
// not rely on its pointer afterwards.
void AddViewerBackground(BackgroundFile* background)
{
    if (viewerBackgrounds)
        viewerBackgrounds->push_back(background);
    else
        delete background;
}

wxString GetUserBackgroundFolder(bool create) { return GetUserDataFolder("backgrounds/", create); }

void LoadAllBackgrounds(std::vector<BackgroundFile*>& list)
{
    LoadBackgroundList(ShippedFile(kShippedBackgroundFolder), list);
    // LoadBackgroundList deletes what its list holds, so loading the user's folder straight into
    // list would destroy the shipped entries. The pointers move over afterwards, and each group
    // keeps its own alphabetical order.
    std::vector<BackgroundFile*> own;
    LoadBackgroundList(GetUserBackgroundFolder(false), own);
    list.insert(list.end(), own.begin(), own.end());
}

// Deletes and recreates the entries, so pointers taken earlier from GetViewerBackgrounds dangle
// afterwards.
void ReloadViewerBackgrounds()
{
    if (viewerBackgrounds) LoadAllBackgrounds(*viewerBackgrounds);
}

BackgroundFile::BackgroundFile(const wxString& folder, const wxString& fileName)
    : XmlFile(folder + fileName, nullptr, false), folder(folder), fileName(fileName)
{
}

wxString BackgroundFile::DisplayName() const
{
    // wxTRANSLATE only marks these literals for the catalogue. The lookup happens at each call and
    // so follows the current language.
    static const char* const shipped[] = {wxTRANSLATE("Blue"), wxTRANSLATE("Green"), wxTRANSLATE("Grey")};
    for (const char* known : shipped)
        if (name == known)
            return wxGetTranslation(known);
    return name;
}

bool BackgroundFile::Write(XmlNode& root)
{
    XmlNode element = AppendElement(root, L"background");
    PutText(element, L"name", name);
    PutText(element, L"waitFile", waitFile);
    PutText(element, L"startFile", startFile);
    WriteZoom(element, L"whiteboard", whiteboardZoom);
    WriteZoom(element, L"slide", slideZoom);
    WriteZoom(element, L"screen", screenZoom);
    return true;
}

bool BackgroundFile::Read(XmlNode& root)
{
    const XmlNode element = root.FindElement(L"background");
    // A file without the element still counts as loaded and leaves the members as they were.
    if (element.IsEmpty()) return true;
    const wxString wait = GetText(element, L"waitFile");
    const wxString start = GetText(element, L"startFile");
    // The pictures are opened and uploaded beside this file.
    for (const wxString& picture : {wait, start}) {
        // Both names are checked before any member is assigned, so a refused file leaves the
        // object unchanged. An empty name means no picture and passes.
        if (!picture.empty() && !roomrules::IsPlainFileName(picture)) {
            Log("Background '%s' names the picture '%s', which is not a file of its folder.", GetPath(), picture);
            return false;
        }
    }
    name = GetText(element, L"name");
    waitFile = wait;
    startFile = start;
    for (unsigned i = 0; i < element.GetChildCount(); ++i) {
        const XmlNode child = element.GetChild(i);
        if (child.GetType() != XmlTypeElement) continue;
        // Reduces both forms to one word: a "zoom" element named "slide" and a "slide" element
        // both give "slide". Other kinds are skipped, and a placement without a record keeps its
        // values.
        wxString kind = child.GetName();
        if (kind == "zoom") kind = GetText(child, L"name");
        if (kind == "whiteboard")
            ReadZoom(child, whiteboardZoom);
        else if (kind == "slide")
            ReadZoom(child, slideZoom);
        else if (kind == "screen")
            ReadZoom(child, screenZoom);
    }
    return true;
}

void LoadBackgroundList(const wxString& folder, std::vector<BackgroundFile*>& list)
{
    // The old entries go before the folder is tested, so a missing or unreadable folder gives an
    // empty list.
    for (BackgroundFile* background : list) delete background;
    list.clear();
    if (!wxDir::Exists(folder)) return;
    wxDir dir(folder);
    if (!dir.IsOpened()) return;
    wxString name;
    for (bool found = dir.GetFirst(&name, "*.xml", wxDIR_FILES); found; found = dir.GetNext(&name)) {
        auto* background = new BackgroundFile(folder, name);
        if (background->Load()) {
            list.push_back(background);
        } else {
            Log("Couldn't load background from file '%s'.", folder + name);
            delete background;
        }
    }
    // The folder's own order is arbitrary: the list reads alphabetically.
    std::sort(list.begin(), list.end(), [](const BackgroundFile* a, const BackgroundFile* b) {
        // Compares the stored names, not the translated ones, so the order does not change with
        // the language.
        return a->name.CmpNoCase(b->name) < 0;
    });
}
