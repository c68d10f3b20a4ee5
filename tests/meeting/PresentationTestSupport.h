// Shared set-up of the presentation tests: a private temp folder for the
// program, scripted answers in place of the presentation dialogs, captured
// error boxes and small picture files.
#pragma once

#include "meeting/PresentationDialogs.h"
#include "meeting/PresentationItem.h"
#include "meeting/SlideThumbnail.h"
#include "support/ErrorCapture.h"
#include "support/TestSupport.h"
#include "util/Files.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/string.h>

namespace presentationtest {

// Answers the presentation dialogs from a script and records what was asked.
class ScriptedDialogs : public PresentationDialogs {
public:
    class Progress : public SiteProgress {
    public:
        Progress(ScriptedDialogs& owner, const wxString& title, int range) : owner_(owner), title_(title), range_(range)
        {
        }
        int GetRange() const override { return range_; }
        bool Update(int value, const wxString& message) override
        {
            owner_.updates.push_back(value);
            if (!message.empty())
                owner_.messages.push_back(message);
            if (owner_.cancelTitle != title_ || value != owner_.cancelAt)
                return true;
            return ++seen_ < owner_.cancelAtShowing;
        }

    private:
        ScriptedDialogs& owner_;
        wxString title_;
        int range_;
        int seen_ = 0;
    };

    std::unique_ptr<SiteProgress> OpenProgress(const wxString&, const wxString& message, int range) override
    {
        opened.push_back(message);
        maxima.push_back(range);
        return std::make_unique<Progress>(*this, message, range);
    }
    int AskYesNoCancel(const wxString& question, const wxString&, wxWindow*) override
    {
        questions.push_back(question);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question;
            return wxCANCEL;
        }
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    wxString FindProgram(const wxString& title, const wxString&, const wxString&) override
    {
        programSearches.push_back(title);
        return programChoice;
    }

    std::deque<int> answers;       // wxYES, wxNO, wxCANCEL in order
    wxString programChoice;        // what the converter search returns
    wxString cancelTitle;          // the progress (by its message) that is cancelled ...
    int cancelAt = -1;             // ... when it shows this value
    int cancelAtShowing = 1;       // for the nth time (later ones: a transfer of the step)
    std::vector<wxString> opened;  // messages of the opened progress dialogs
    std::vector<int> maxima;
    std::vector<int> updates;
    std::vector<wxString> messages;
    std::vector<wxString> questions;
    std::vector<wxString> programSearches;
};

// A private temp folder for the program and the scripted dialogs in place.
class PresentationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("XDG_RUNTIME_DIR", runtime.Path());
        SetPresentationDialogs(&dialogs);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxImage::AddHandler(new wxJPEGHandler);
    }
    void TearDown() override { SetPresentationDialogs(nullptr); }

    // The program's temp folder (with a trailing "/").
    std::string TempFolder() const { return std::string(GetTempFolder().utf8_str()); }

    // Writes a JPEG of one colour, or a gradient when gradient is set.
    static void WriteJpeg(const std::string& path, int width, int height, unsigned char shade = 128)
    {
        wxImage image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.SetRGB(x, y, shade, static_cast<unsigned char>(x % 256), static_cast<unsigned char>(y % 256));
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_JPEG)) << path;
    }

    // Writes "{prefix}1.jpg" to "{prefix}{count}.jpg" into a new folder, slide i
    // of shade i * shadeStep; returns the folder.
    std::string WriteJpegSeries(const std::string& name, const std::string& prefix, int count, int width, int height,
                                int shadeStep)
    {
        const std::string folder = runtime.File(name);
        std::filesystem::create_directories(folder);
        for (int i = 1; i <= count; ++i)
            WriteJpeg(folder + "/" + prefix + std::to_string(i) + ".jpg", width, height,
                      static_cast<unsigned char>(shadeStep * i));
        return folder;
    }

    // The picture of a thumbnail file, checked to be a 100 x 75 JPEG.
    static wxImage ThumbnailFile(const std::string& path)
    {
        wxImage image;
        EXPECT_TRUE(LoadJpeg(image, wxString::FromUTF8(path.c_str()))) << path;
        EXPECT_EQ(100, image.IsOk() ? image.GetWidth() : 0) << path;
        EXPECT_EQ(75, image.IsOk() ? image.GetHeight() : 0) << path;
        return image;
    }

    testsupport::TempDir runtime;
    testsupport::EnvGuard env;
    ScriptedDialogs dialogs;
    testsupport::ErrorCapture errors;
};

inline std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

}  // namespace presentationtest
