// The "Audio Devices" dialog: whether meetings carry no audio, one input or
// two, which devices serve as inputs 1 and 2 and where input 2 is echoed. While
// it shows, a sound check captures the chosen inputs, moves two level meters
// and plays input 2 on the chosen output. The choices live in "/Audio".
#pragma once

#include "audio/AudioDeviceChoices.h"
#include "audio/engine/WaveEchoRecorder.h"
#include "audio/engine/WaveRecorder.h"

#include <atomic>
#include <functional>
#include <wx/dialog.h>

class NMikeCheckDlg;
class wxButton;
class wxChoice;
class wxGauge;
class wxRadioButton;
class wxSizer;
class wxStaticBoxSizer;
class wxThreadEvent;

// The sound check of input 1: drives meter 1.
class LevelCheckRecorder : public WaveRecorder {
public:
    explicit LevelCheckRecorder(NMikeCheckDlg* dialog) : dialog_(dialog) {}
    ~LevelCheckRecorder() override;
    bool OnData(int index, int16_t* samples, int count) override;

private:
    NMikeCheckDlg* dialog_;  // owns this recorder and stops it before it goes
};

// The sound check of input 2: echoes it on the output device, drives meter 2.
class EchoCheckRecorder : public WaveEchoRecorder {
public:
    explicit EchoCheckRecorder(NMikeCheckDlg* dialog) : dialog_(dialog) {}
    ~EchoCheckRecorder() override;
    bool OnData(int index, int16_t* samples, int count) override;

private:
    NMikeCheckDlg* dialog_;
};

class NMikeCheckDlg : public wxDialog {
public:
    // Window ids; the toolkit takes ids below 32,767 only.
    enum {
        ID_NO_AUDIO = 16001,
        ID_SINGLE_INPUT = 16002,
        ID_DUAL_INPUT = 16003,
        ID_INPUT1 = 16004,
        ID_METER1 = 16005,
        ID_INPUT2 = 16006,
        ID_METER2 = 16007,
        ID_OUTPUT = 16008,
        ID_OK = 16009,
        ID_CANCEL = 16010,
        ID_HELP = 16011,
    };

    NMikeCheckDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~NMikeCheckDlg() override;

    // Read or write the "/Audio" group of the settings store; nothing without a
    // store. The store's current path is kept. GUI thread.
    void LoadSettings();
    void SaveSettings();

    // Device ids for the recorders: kNoDevice (1000) for none, -1 the default
    // device, else the device behind the stored choice.
    int GetInputDevice1() const;
    int GetInputDevice2() const;
    int GetOutputDevice2() const;
    // Sets input 1 to the first device whose name equals name exactly (case
    // included), to "Default device" when none does. Returns true.
    bool SelectInputDevice1(const wxString& name);
    // Compares the stored choices with the devices present now, as showing the
    // dialog and pressing OK would, without showing it.
    void RefreshSettings();

    // Fills the lists, makes the stored choices fit them, sets the controls and
    // starts the sound check; the validators' result.
    bool TransferDataToWindow() override;
    // Stores the input type, stops the sound check and stores the three choices.
    bool TransferDataFromWindow() override;

    // Starts capture on the chosen inputs; a failure is reported. GUI thread.
    void SoundCheck();
    // Stops and deletes the check recorders and clears their meters. GUI thread.
    void StopSoundCheck();
    // The meter value of a buffer, handed to the GUI thread by a posted event;
    // never waits for the GUI thread. meter is 1 or 2. Capture thread.
    void UpdateLevel(int meter, const int16_t* samples, int count);

    // Opens the help page of a topic: the link gives its address (empty: no
    // page). Set by the owner.
    void SetHelpLink(std::function<wxString(const wxString& topic)> link) { helpLink_ = std::move(link); }

    const LevelCheckRecorder* GetLevelRecorder() const { return levelRecorder_; }
    const EchoCheckRecorder* GetEchoRecorder() const { return echoRecorder_; }

    wxRadioButton* noAudioRadio = nullptr;
    wxRadioButton* singleInputRadio = nullptr;
    wxRadioButton* dualInputRadio = nullptr;
    wxChoice* input1Choice = nullptr;
    wxGauge* meter1 = nullptr;
    wxChoice* input2Choice = nullptr;
    wxGauge* meter2 = nullptr;
    wxChoice* outputChoice = nullptr;
    wxButton* okButton = nullptr;

    int Volume1 = 5;          // stored; no control edits it
    int InputDevice1ID = 0;   // input choice index: 0 "Default device", -1 none
    int InputDevice2ID = 1;
    int OutputDevice2ID = 0;  // output choice index: 0 "None", 1 "Default device"
    int Volume2 = 5;
    bool AutoAdjustVolume = false;
    int InputCount = 0;       // 0 no audio, 1 single input, 2 dual input

private:
    void CreateControls();
    // A box of an input: its choice (bound to value) above its meter.
    wxStaticBoxSizer* AddInputBox(wxSizer* row, const wxString& label, int choiceId, int* value, int meterId,
                                  wxChoice*& choice, wxGauge*& meter);
    // Radio, enabled choices and shown meters for an input type.
    void ShowInputType(int inputCount);
    // A radio button's choice: unless the controls show that type already, the
    // sound check restarts for it.
    void SwitchInputType(int inputCount);
    // Stops the recorder if it records and starts it on the device (none:
    // not started); a failed start is reported and stopped.
    void RestartLevelCheck(int device);
    void RestartEchoCheck(int device, int output);
    // Makes the meter's earlier posted values stale and sets it to 0.
    void ResetMeter(int meter);
    int ChoiceInputDevice(const wxChoice* choice) const;
    int ChoiceOutputDevice() const;

    void OnCloseWindow(wxCloseEvent& event);
    void OnNoAudioSelected(wxCommandEvent& event);
    void OnSingleInputSelected(wxCommandEvent& event);
    void OnDualInputSelected(wxCommandEvent& event);
    void OnInput1Selected(wxCommandEvent& event);
    void OnInput2Selected(wxCommandEvent& event);
    void OnOutputSelected(wxCommandEvent& event);
    void OnOkClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);
    void OnHelpClick(wxCommandEvent& event);
    void OnLevel(wxThreadEvent& event);

    LevelCheckRecorder* levelRecorder_ = nullptr;  // owned
    EchoCheckRecorder* echoRecorder_ = nullptr;    // owned
    DeviceChoiceList inputs_;
    DeviceChoiceList outputs_;
    // One count per meter, moved on at every stop: a value posted before it is stale.
    std::atomic<long> meterRun_[2];
    // The latest value of a meter, and whether an event for it is on its way.
    struct MeterValue {
        std::atomic<int> level{0};
        std::atomic<bool> posted{false};
    };
    MeterValue meterValue_[2];
    std::function<wxString(const wxString&)> helpLink_;

    wxDECLARE_CLASS(NMikeCheckDlg);
    wxDECLARE_EVENT_TABLE();
};
