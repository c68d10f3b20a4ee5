#include "meeting/SlideImport.h"

#include "meeting/PresentationDialogs.h"
#include "meeting/PresentationFile.h"
#include "meeting/PresentationFolder.h"
#include "meeting/PresentationItem.h"
#include "meeting/SlidePictureReader.h"
#include "meeting/SlideTextFile.h"
#include "meeting/SlideThumbnail.h"
#include "platform/ProgramLayout.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/ProcessWatch.h"
#include "util/Shell.h"

#include <ctime>
#include <memory>
#include <string>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

const char* const kSlideConverterName = "slidovar";

namespace {

// How long a converter asked to stop may take to end before it is killed.
constexpr int kStopWaitMs = 10000;
// How often the dialog moves while the converter runs.
constexpr int kProgressStepMs = 1000;
// Numbered series are looked for up to this slide.
constexpr int kMaxSeriesSlide = 998;

// Asks the converter to stop (it then closes the office suite it drives),
// and kills it when it does not end in time.
void StopConverter(long pid, ProcessWatch& converter)
{
    KillProcess(pid, wxSIGTERM);
    if (!converter.WaitForEnd(kStopWaitMs)) {
        KillProcess(pid, wxSIGKILL);
        converter.WaitForEnd(kStopWaitMs);
    }
}

bool CopyReplacing(const wxString& source, const wxString& target)
{
    wxLogNull quiet;  // the failure is reported in the program's own words
    if (wxCopyFile(source, target, true))
        return true;
    ReportError(_("Couldn't copy '%s'\nto '%s'"), source, target);
    return false;
}

// Names a new folder after the current time; while a file or folder of that
// name exists (a second import within the same second), waits for the clock.
wxString NewPresentationFolder(PresentationItem& record)
{
    for (;;) {
        record.id = wxString::Format("%llx", static_cast<unsigned long long>(std::time(nullptr)));
        const wxString folder = PresentationFolderPath(record.id);
        if (!wxFileName::Exists(folder))
            return folder;
        wxMilliSleep(50);
    }
}

// Waits for the converter's end, the dialog cycling through 1..9, 0 once a
// second meanwhile.
int WaitForConverter(ProcessWatch& converter, SiteProgress& progress)
{
    int value = 0;
    while (converter.Running()) {
        value = (value + 1) % 10;
        if (!progress.Update(value))
            return kImportCancelled;
        converter.WaitForEnd(kProgressStepMs);
    }
    return kImportDone;
}

int Convert(const wxString& path, const wxString& extension, const wxString& folder, PresentationItem& record)
{
    record.presentationName = wxFileName(path).GetFullName();
    const wxString copy = wxString::Format("%s%s.%s", GetTempFolder(), record.id, extension);
    if (!CopyReplacing(path, copy))
        return kImportFailed;
    // Beside this program, else along the path; else the user is asked to find it.
    wxString converter = wxString::FromUTF8(FindHelperProgram(kSlideConverterName).c_str());
    if (converter.empty())
        converter = GetPresentationDialogs().FindProgram(wxString::Format(_("Find %s"), kSlideConverterName),
                                                         wxString::FromUTF8(ProgramLayout::Own().programs.c_str()),
                                                         kSlideConverterName);
    if (converter.empty()) {
        ReportError(_("Couldn't find '%s'"), kSlideConverterName);
        return kImportFailed;
    }
    record.slideType = "JPG";
    const wxString arguments =
        wxString::Format("%s, jpg, %d, %d, %s", folder, record.slideWidth, record.slideHeight, copy);
    int result;
    {
        auto progress = GetPresentationDialogs().OpenProgress(
            _("Progress"), wxString::Format(_("Importing '%s'..."), record.presentationName), 10);
        progress->Update(0);
        wxArrayString command;
        command.Add(converter);
        command.Add(arguments);
        const long pid = RunProgram(command, 0);
        ProcessWatch watch(pid);
        LogVerbose("%s %s", converter, arguments);
        if (pid == 0) {
            ReportError(_("Couldn't import '%s'"), record.presentationName);
            result = kImportFailed;
        } else {
            result = WaitForConverter(watch, *progress);
            if (result == kImportCancelled)
                StopConverter(pid, watch);
        }
    }
    wxRemoveFile(copy);
    LogVerbose("Remove file %s", copy);
    // The user asked to stop: half a presentation is of no use to him.
    if (result == kImportCancelled)
        DeleteDirectoryTree(record.id, wxString());
    return result;
}

wxString ImportQuestion(const wxString& extension)
{
    if (extension.Lower() == "swf")
        return _("Import all SWF files in the folder?\n(One slide per file and file names should start with Slide1 "
                 "or Slide01.)\nSelect 'No' to import only the selected file.\nMultiple slides in one SWF file is "
                 "not supported currently.");
    return _("Import all slide files in the folder?\n(File names should start with Slide1 or Slide01.)\nSelect 'No' "
             "to import only the selected file.");
}

// The series "{prefix}1.ext", "{prefix}2.ext", ... (or 01 to 09 first),
// in number order until the first gap.
wxArrayString NumberedSeries(const wxString& sourceFolder, const wxString& prefix, const wxString& extension)
{
    wxArrayString sources;
    for (int i = 1; i <= kMaxSeriesSlide; ++i) {
        wxString source = wxString::Format("%s%s%d.%s", sourceFolder, prefix, i, extension);
        if (!wxFileName::FileExists(source))
            source = wxString::Format("%s%s%02d.%s", sourceFolder, prefix, i, extension);
        if (!wxFileName::FileExists(source))
            break;
        sources.Add(source);
    }
    return sources;
}

// Every file of the extension whose path holds the prefix, in name order (the
// order the folder listings of the program's first home gave).
wxArrayString UnnumberedSeries(const wxString& sourceFolder, const wxString& prefix, const wxString& extension)
{
    wxArrayString sources;
    for (const wxString& file : FilesWithExtension(sourceFolder.empty() ? wxString(".") : sourceFolder.BeforeLast('/'),
                                                   extension)) {
        if (file.Contains(prefix))
            sources.Add(file);
    }
    sources.Sort();
    return sources;
}

int CopySlides(const wxString& path, const wxString& extension, const wxString& folder, PresentationItem& record,
               wxWindow* parent)
{
    const wxFileName file(path);
    const wxString sourceFolder = file.GetPath().empty() ? wxString() : file.GetPathWithSep();
    const wxString prefix = SlideNamePrefix(path);
    const int answer = GetPresentationDialogs().AskYesNoCancel(ImportQuestion(extension), MessageBoxTitle(), parent);
    if (answer == wxCANCEL)
        return kImportCancelled;
    record.slideType = extension.Lower() == "jpg" ? wxString("JPG") : extension;
    record.slideName = "Slide";
    wxArrayString sources;
    if (answer == wxNO) {
        record.presentationName = file.GetFullName();
        sources.Add(path);
    } else {
        record.presentationName = file.GetDirCount() > 0 ? file.GetDirs().Last() : file.GetFullName();
        const bool numbered = wxFileName::FileExists(wxString::Format("%s%s1.%s", sourceFolder, prefix, extension)) ||
                              wxFileName::FileExists(wxString::Format("%s%s01.%s", sourceFolder, prefix, extension));
        sources = numbered ? NumberedSeries(sourceFolder, prefix, extension)
                           : UnnumberedSeries(sourceFolder, prefix, extension);
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        const wxString target =
            wxString::Format("%s/%s%d.%s", folder, record.slideName, static_cast<int>(i + 1), record.slideType);
        if (!CopyReplacing(sources[i], target))
            return kImportFailed;
    }
    return kImportDone;
}

}  // namespace

bool IsConverterFormat(const wxString& extension)
{
    static const char* const formats[] = {"ppt", "pptx", "pps", "ppsx", "odp"};
    const wxString lower = extension.Lower();
    for (const char* format : formats) {
        if (lower == format)
            return true;
    }
    return false;
}

int ImportPresentation(const wxString& path, wxString& folder, PresentationItem& record, wxWindow* parent)
{
    LogVerbose("Converting presentation: '%s'", path);
    const wxString extension = wxFileName(path).GetExt();
    folder = NewPresentationFolder(record);
    if (!MakeFolder(folder)) {
        ReportError(_("Couldn't create directory '%s'"), folder);
        return kImportFailed;
    }
    if (IsConverterFormat(extension))
        return Convert(path, extension, folder, record);
    return CopySlides(path, extension, folder, record, parent);
}

namespace {

// Aborts the second pass: the log line, and the code.
int AbortProcessing(int code)
{
    LogVerbose("Processing aborted");
    return code;
}

// The slides' files under their expected names, in slide order up to the
// first slide without one (a gap ends the series; a slide without picture is
// no slide). The converter's own spelling is found whatever its case and
// renamed, so that later steps find it exactly.
wxArrayString SlideFiles(const FolderFiles& listing, const wxString& folder, const PresentationItem& record, int count)
{
    wxArrayString paths;
    for (int slide = 1; slide <= count; ++slide) {
        const wxString name = wxString::Format("%s%d.%s", record.slideName, slide, record.slideType);
        const wxString found = listing.Find(name);
        if (found.empty())
            break;
        const wxString expected = folder + "/" + name;
        paths.Add(found == expected || !wxRenameFile(found, expected, false) ? found : expected);
    }
    return paths;
}

// The slide's texts; an unreadable text file costs only its slide's texts.
void AppendSlideTexts(const FolderFiles& listing, PresentationItem& record, int slide)
{
    const wxString path = listing.Find(wxString::Format("%s%d.xml", record.slideName, slide));
    SlideTextFile texts(path);
    if (!path.empty() && !texts.Load())
        Log("Couldn't read file '%s'.", path);
    record.titles.Add(texts.title);
    record.descriptions.Add(texts.text);
}

int MakeSlideThumbnail(SlidePictureReader& pictures, const wxString& slidePath, const wxString& folder,
                       PresentationItem& record, int slide)
{
    wxImage image;
    if (!pictures.Take(static_cast<size_t>(slide - 1), image)) {
        ReportError(_("Couldn't read file '%s'."), slidePath);
        return kImportFailed;
    }
    if (!MakeThumbnail(image))
        return kImportFailed;
    const wxString thumbnail = wxString::Format("%s/%s%d.%s", folder, record.slideName, slide, "prv.JPG");
    if (!SaveThumbnail(image, thumbnail)) {
        ReportError(_("Couldn't write to file '%s'."), thumbnail);
        return kImportFailed;
    }
    AppendThumbnailImage(record, image);
    return kImportDone;
}

}  // namespace

int ProcessPresentationSlides(const wxString& folder, PresentationItem& record, wxWindow* /*parent*/)
{
    wxBusyCursor busy;
    LogVerbose("Processing: '%s' file type=%s", folder, record.slideType);
    // The folder is listed once: a slide's files are looked up there.
    const FolderFiles listing(folder);
    // Thumbnails of an earlier pass share the extension but are no slides.
    wxArrayString files;
    for (const wxString& file : listing.WithExtension(record.slideType)) {
        if (!file.Lower().EndsWith(".prv.jpg"))
            files.Add(file);
    }
    for (const wxString& file : files) {
        if (record.slideName.empty())
            record.slideName = SlideNamePrefix(file);
        if (record.slideName.empty()) {
            ReportError(_("Couldn't extract slide name from '%s'"), wxFileName(file).GetFullName());
            return kImportFailed;
        }
    }
    const int count = static_cast<int>(files.size());
    if (count == 0) {
        ReportError(_("Couldn't convert slides in the presentation.\nMake sure the presentation is not empty "
                      "and\nPowerPoint is installed"));
        return kImportFailed;
    }
    {
        auto progress = GetPresentationDialogs().OpenProgress(
            _("Progress"), wxString::Format(_("Processing '%s'..."), record.presentationName), count);
        const wxArrayString slides = SlideFiles(listing, folder, record, count);
        const wxString type = record.slideType.Lower();
        // JPEG slides are decoded ahead on worker threads while this thread
        // makes, saves and lists the thumbnails in slide order.
        std::unique_ptr<SlidePictureReader> pictures;
        if (type == "jpg")
            pictures = std::make_unique<SlidePictureReader>(slides);
        for (int slide = 1; slide <= static_cast<int>(slides.size()); ++slide) {
            AppendSlideTexts(listing, record, slide);
            if (!progress->Update(slide - 1))
                return AbortProcessing(kImportCancelled);
            if (pictures) {
                const int result = MakeSlideThumbnail(*pictures, slides[slide - 1], folder, record, slide);
                if (result != kImportDone)
                    return AbortProcessing(result);
            } else {
                record.thumbnails.Add(type == "swf" ? SwfSlideBitmap() : NoThumbnailBitmap());
            }
        }
    }
    const wxString xmlPath = wxString::Format("%s/%s.xml", folder, record.slideName);
    PresentationFile file(xmlPath, folder, record);
    if (!file.Save()) {
        ReportError(_("Couldn't write to file '%s'."), xmlPath);
        return kImportFailed;
    }
    return kImportDone;
}
