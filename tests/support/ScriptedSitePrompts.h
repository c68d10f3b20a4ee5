// The site layer's prompts for tests: questions answered from a script and
// recorded, progress displays that record what they were shown and press
// Cancel when told. Installed for the object's lifetime; no display needed.
// Header-only, for test programs that link qv_net.
#pragma once

#include "net/SitePrompts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RecordingProgress : public SiteProgress {
public:
    // cancelAfter: the number of updates answered before every later one
    // reports Cancel; -1 never.
    explicit RecordingProgress(int range = 100, int cancelAfter = -1) : range_(range), cancelAfter_(cancelAfter) {}
    int GetRange() const override { return range_; }
    bool Update(int value, const wxString& message) override
    {
        values.push_back(value);
        if (!message.empty())
            messages.push_back(message.utf8_string());
        return cancelAfter_ < 0 || int(values.size()) <= cancelAfter_;
    }

    std::vector<int> values;
    std::vector<std::string> messages;
    std::string title;    // as OpenProgress was given it
    std::string opening;  // the message it opened with

private:
    int range_;
    int cancelAfter_;
};

class ScriptedSitePrompts : public SitePrompts {
public:
    // answers: the answers to the questions to come, in order; a question
    // beyond them fails the test and is answered No.
    explicit ScriptedSitePrompts(std::deque<bool> answers = {}) : answers_(std::move(answers)) {}

    bool AskYesNo(const wxString& question, const wxString& caption) override
    {
        questions.push_back(question.utf8_string());
        captions.push_back(caption.utf8_string());
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question \"" << question.utf8_string() << "\"";
            return false;
        }
        const bool answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    std::unique_ptr<SiteProgress> OpenProgress(const wxString& title, const wxString& message, int range) override
    {
        auto display = std::make_unique<RecordingProgress>(range, cancelOpenedAfter);
        display->title = title.utf8_string();
        display->opening = message.utf8_string();
        opened.push_back(display.get());
        return display;
    }

    std::vector<std::string> questions;
    std::vector<std::string> captions;
    // Displays opened so far; owned by whoever opened them, valid while they live.
    std::vector<RecordingProgress*> opened;
    // Opened displays report Cancel after this many updates; -1 never.
    int cancelOpenedAfter = -1;

private:
    std::deque<bool> answers_;
    ScopedSitePrompts installed_{*this};
};

// The user's Cancel in the display of the operation whose message starts
// with prefix: it comes from a thread of its own once ready (given the
// display's updates so far) answers true, and is seen at the display's next
// update, as a real dialog sees a click at its next look. Every other
// display runs as ScriptedSitePrompts' do.
class CancelWhen : public ScriptedSitePrompts {
public:
    CancelWhen(std::string prefix, std::function<bool(int updates)> ready)
        : prefix_(std::move(prefix)), ready_(std::move(ready))
    {
    }
    ~CancelWhen() override
    {
        stop_ = true;
        if (clicker_.joinable()) clicker_.join();
    }
    std::unique_ptr<SiteProgress> OpenProgress(const wxString& title, const wxString& message, int range) override
    {
        if (!message.StartsWith(wxString::FromUTF8(prefix_)))
            return ScriptedSitePrompts::OpenProgress(title, message, range);
        if (!clicker_.joinable()) clicker_ = std::thread([this] { Click(); });
        return std::make_unique<Display>(*this);
    }
    // When Cancel was clicked; none while it was not.
    std::optional<std::chrono::steady_clock::time_point> Clicked() const
    {
        if (!clicked_) return std::nullopt;
        return clickedAt_;
    }

private:
    class Display : public SiteProgress {
    public:
        explicit Display(CancelWhen& owner) : owner_(owner) {}
        int GetRange() const override { return 100; }
        bool Update(int, const wxString&) override
        {
            ++owner_.updates_;
            return !owner_.clicked_;
        }

    private:
        CancelWhen& owner_;
    };
    void Click()
    {
        while (!stop_ && !ready_(updates_)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        clickedAt_ = std::chrono::steady_clock::now();
        clicked_ = !stop_;
    }

    std::string prefix_;
    std::function<bool(int)> ready_;
    std::atomic<int> updates_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> clicked_{false};
    std::chrono::steady_clock::time_point clickedAt_;
    std::thread clicker_;
};

}  // namespace testsupport
