/*
 * Shows and edits the audio device choices and runs a live sound check meanwhile.
 * TransferDataToWindow rebuilds the device lists, fits the stored indices to them and starts the
 * check; TransferDataFromWindow reads the controls back and stops it. Between the two, radio and
 * list events restart the recorders, which are made on demand and deleted by StopSoundCheck.
 * Levels go from OnData on the capture thread through the atomics in UpdateLevel and a posted
 * event to OnLevel on the GUI thread. OK changes only the fields: the settings store is written
 * when SaveSettings is called.
 */
#include "audio/NMikeCheckDlg.h"

#include "util/Log.h"
#include "util/Shell.h"

#include <new>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/valgen.h>

wxIMPLEMENT_CLASS(NMikeCheckDlg, wxDialog);

// Meter values come as thread events whose id is the meter's.
wxBEGIN_EVENT_TABLE(NMikeCheckDlg, wxDialog)
    EVT_CLOSE(NMikeCheckDlg::OnCloseWindow)
    EVT_RADIOBUTTON(NMikeCheckDlg::ID_NO_AUDIO, NMikeCheckDlg::OnNoAudioSelected)
    EVT_RADIOBUTTON(NMikeCheckDlg::ID_SINGLE_INPUT, NMikeCheckDlg::OnSingleInputSelected)
    EVT_RADIOBUTTON(NMikeCheckDlg::ID_DUAL_INPUT, NMikeCheckDlg::OnDualInputSelected)
    EVT_CHOICE(NMikeCheckDlg::ID_INPUT1, NMikeCheckDlg::OnInput1Selected)
    EVT_CHOICE(NMikeCheckDlg::ID_INPUT2, NMikeCheckDlg::OnInput2Selected)
    EVT_CHOICE(NMikeCheckDlg::ID_OUTPUT, NMikeCheckDlg::OnOutputSelected)
    EVT_BUTTON(NMikeCheckDlg::ID_OK, NMikeCheckDlg::OnOkClick)
    EVT_BUTTON(NMikeCheckDlg::ID_CANCEL, NMikeCheckDlg::OnCancelClick)
    EVT_BUTTON(NMikeCheckDlg::ID_HELP, NMikeCheckDlg::OnHelpClick)
    EVT_THREAD(NMikeCheckDlg::ID_METER1, NMikeCheckDlg::OnLevel)
    EVT_THREAD(NMikeCheckDlg::ID_METER2, NMikeCheckDlg::OnLevel)
wxEND_EVENT_TABLE()

namespace {

const char kHelpTopic[] = "AudioDevices";
const char kStartFailed[] = "Couldn't start audio recording.";

// Dual input needs no particular system version here.
constexpr bool kDualInputAllowed = true;

template <typename Recorder>
Recorder* NewCheckRecorder(NMikeCheckDlg* dialog)
{
    auto* recorder = new (std::nothrow) Recorder(dialog);
    if (!recorder)
        FatalError("%s", "SoundCheck: can't allocate memory");
    return recorder;
}

}  // namespace

LevelCheckRecorder::~LevelCheckRecorder()
{
    // The thread has to end here, not in the base destructor: past this body a late buffer would
    // no longer reach this class's OnData, and dialog_ would be gone.
    StopThread();
}

bool LevelCheckRecorder::OnData(int, int16_t* samples, int count)
{
    dialog_->UpdateLevel(1, samples, count);
    return true;
}

EchoCheckRecorder::~EchoCheckRecorder()
{
    StopThread();
}

bool EchoCheckRecorder::OnData(int index, int16_t* samples, int count)
{
    WaveEchoRecorder::OnData(index, samples, count);
    dialog_->UpdateLevel(2, samples, count);
    return true;
}

NMikeCheckDlg::NMikeCheckDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    // Set by hand because a plain std::atomic may start with no defined value, and ResetMeter only
    // adds to it.
    meterRun_[0] = 0;
    meterRun_[1] = 0;
    // The choices sit in static boxes: the validators must reach them.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS | wxWS_EX_VALIDATE_RECURSIVELY);
    Create(parent, id, caption, pos, size, style);
    CreateControls();
    // Cancel has its own id, not the wxID_CANCEL the toolkit looks for by default, so Escape has
    // to be told which button it presses.
    SetEscapeId(ID_CANCEL);
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre();
    // Fills only the fields; the controls get them in TransferDataToWindow, when the dialog is
    // initialised for showing.
    LoadSettings();
}

NMikeCheckDlg::~NMikeCheckDlg()
{
    StopSoundCheck();
}

void NMikeCheckDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* typeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Input type"));
    top->Add(typeBox, 0, wxGROW | wxALL, 5);
    wxWindow* typeParent = typeBox->GetStaticBox();
    noAudioRadio = new wxRadioButton(typeParent, ID_NO_AUDIO, _("No audio"), wxDefaultPosition, wxDefaultSize,
                                     wxRB_GROUP);
    typeBox->Add(noAudioRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    singleInputRadio = new wxRadioButton(typeParent, ID_SINGLE_INPUT, _("Single input"));
    typeBox->Add(singleInputRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    dualInputRadio = new wxRadioButton(typeParent, ID_DUAL_INPUT, _("Dual input"));
    typeBox->Add(dualInputRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* inputsRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(inputsRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    AddInputBox(inputsRow, _("Audio input 1"), ID_INPUT1, &InputDevice1ID, ID_METER1, input1Choice, meter1);
    wxStaticBoxSizer* box2 = AddInputBox(inputsRow, _("Audio input 2"), ID_INPUT2, &InputDevice2ID, ID_METER2,
                                         input2Choice, meter2);
    wxWindow* parent2 = box2->GetStaticBox();
    box2->Add(new wxStaticText(parent2, wxID_STATIC, _("Echo input audio in:")), 0, wxALIGN_LEFT | wxALL, 5);
    outputChoice = new wxChoice(parent2, ID_OUTPUT, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxGenericValidator(&OutputDevice2ID));
    box2->Add(outputChoice, 0, wxGROW | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    okButton = new wxButton(this, ID_OK, _("OK"));
    okButton->SetDefault();
    buttons->Add(okButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_HELP, _("Help")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

// choice and meter refer to the dialog's own pointers and are filled here. The validator keeps the
// address in value and copies the selected index through it both ways, so that int must outlive
// the control.
wxStaticBoxSizer* NMikeCheckDlg::AddInputBox(wxSizer* row, const wxString& label, int choiceId, int* value,
                                             int meterId, wxChoice*& choice, wxGauge*& meter)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, label);
    row->Add(box, 0, wxGROW | wxALL, 5);
    wxWindow* parent = box->GetStaticBox();
    choice = new wxChoice(parent, choiceId, wxDefaultPosition, wxSize(200, -1), 0, nullptr, 0,
                          wxGenericValidator(value));
    box->Add(choice, 0, wxGROW | wxALL, 5);
    meter = new wxGauge(parent, meterId, kMeterRange, wxDefaultPosition, wxSize(200, 16), wxGA_HORIZONTAL | wxGA_SMOOTH);
    box->Add(meter, 0, wxGROW | wxALL, 5);
    return box;
}

void NMikeCheckDlg::LoadSettings()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    // Entering a missing group would make it.
    if (!config || !config->HasGroup("/Audio"))
        return;
    const wxString path = config->GetPath();
    config->SetPath("/Audio");
    // A key that is missing leaves its field alone, so the class's defaults hold. Indices are
    // taken as stored and fitted to the lists later.
    config->Read("InputCount", &InputCount);
    config->Read("InputDevice1ID", &InputDevice1ID);
    config->Read("InputDevice2ID", &InputDevice2ID);
    config->Read("OutputDevice2ID", &OutputDevice2ID);
    config->Read("Volume1", &Volume1);
    config->Read("Volume2", &Volume2);
    config->Read("AutoAdjustVolume", &AutoAdjustVolume);
    config->SetPath(path);
}

void NMikeCheckDlg::SaveSettings()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    const wxString path = config->GetPath();
    config->SetPath("/Audio");
    config->Write("InputCount", InputCount);
    config->Write("InputDevice1ID", InputDevice1ID);
    config->Write("InputDevice2ID", InputDevice2ID);
    config->Write("OutputDevice2ID", OutputDevice2ID);
    config->Write("Volume1", Volume1);
    config->Write("Volume2", Volume2);
    config->Write("AutoAdjustVolume", AutoAdjustVolume);
    config->SetPath(path);
}

// The stored index has meaning only with the list it was chosen from: inputs_ is filled by
// TransferDataToWindow or SelectInputDevice1, so one of them comes first.
int NMikeCheckDlg::GetInputDevice1() const
{
    return InputDeviceOfChoice(inputs_, InputDevice1ID);
}

int NMikeCheckDlg::GetInputDevice2() const
{
    return InputDeviceOfChoice(inputs_, InputDevice2ID);
}

int NMikeCheckDlg::GetOutputDevice2() const
{
    return OutputDeviceOfChoice(outputs_, OutputDevice2ID);
}

bool NMikeCheckDlg::SelectInputDevice1(const wxString& name)
{
    const std::vector<wxString> names = ReadWaveDeviceNames(WaveDirection::In);
    // The index means an entry of this list from now on.
    inputs_ = MakeInputChoices(names);
    InputDevice1ID = 0;
    // id is the device's position in names, which isn't the choice index, since the list opens
    // with the default device; IndexOf translates. Empty names are skipped, so an empty argument
    // keeps index 0.
    for (size_t id = 0; id < names.size(); ++id) {
        if (!names[id].empty() && names[id] == name) {
            InputDevice1ID = inputs_.IndexOf(static_cast<int>(id));
            break;
        }
    }
    return true;
}

void NMikeCheckDlg::RefreshSettings()
{
    // This also starts the sound check if an input type is set, and the next call stops it, so
    // devices may open for a moment and a failed start is reported.
    TransferDataToWindow();
    TransferDataFromWindow();
}

bool NMikeCheckDlg::TransferDataToWindow()
{
    // A check still running would hold devices of the lists about to be replaced.
    StopSoundCheck();
    okButton->Enable();
    singleInputRadio->Enable();

    inputs_ = MakeInputChoices(ReadWaveDeviceNames(WaveDirection::In));
    outputs_ = MakeOutputChoices(ReadWaveDeviceNames(WaveDirection::Out));
    // The default device takes one entry, so n counts the real devices. Three entries give n = 2
    // and both input types; two give n = 1 and single input only; one gives n = 0, both are greyed
    // out and the input lists stay empty.
    const int n = inputs_.Count() - 1;

    input1Choice->Clear();
    input2Choice->Clear();
    outputChoice->Clear();
    // A choice that is greyed out says why.
    const wxString noInput = _("No audio input device was found.");
    singleInputRadio->SetToolTip(n == 0 ? noInput : wxString());
    dualInputRadio->SetToolTip(n == 0 ? noInput : n == 1 ? _("Dual input needs two audio input devices.") : wxString());
    if (n == 0) {
        singleInputRadio->Disable();
        dualInputRadio->Disable();
    } else {
        dualInputRadio->Enable(n != 1 && kDualInputAllowed);
        input1Choice->Append(inputs_.labels);
        input2Choice->Append(inputs_.labels);
    }
    outputChoice->Append(outputs_.labels);

    // Devices may have gone since the indices were stored. They are fitted as a set and written
    // back first, because the validators read the fields by address.
    AudioChoices choices{InputCount, InputDevice1ID, InputDevice2ID, OutputDevice2ID};
    FitAudioChoices(choices, n, outputs_.Count(), kDualInputAllowed);
    InputCount = choices.inputCount;
    InputDevice1ID = choices.input1;
    InputDevice2ID = choices.input2;
    OutputDevice2ID = choices.output;

    // The validators select the fitted indices in the filled lists.
    const bool result = wxDialog::TransferDataToWindow();
    // Has to come before SoundCheck, which takes the input type from the radio buttons and not
    // from InputCount.
    ShowInputType(InputCount);
    SoundCheck();
    return result;
}

bool NMikeCheckDlg::TransferDataFromWindow()
{
    InputCount = dualInputRadio->GetValue() ? 2 : singleInputRadio->GetValue() ? 1 : 0;
    StopSoundCheck();
    return wxDialog::TransferDataFromWindow();
}

// The enabled state of the choices set here is also what SwitchInputType later reads as the type
// on show, so the two must change together. Setting a radio button from code sends no event, so
// this doesn't call back into SwitchInputType.
void NMikeCheckDlg::ShowInputType(int inputCount)
{
    const bool input1 = inputCount >= 1;
    const bool input2 = inputCount >= 2;
    (input2 ? dualInputRadio : input1 ? singleInputRadio : noAudioRadio)->SetValue(true);
    input1Choice->Enable(input1);
    meter1->Show(input1);
    input2Choice->Enable(input2);
    outputChoice->Enable(input2);
    meter2->Show(input2);
    // Fitted again: the meters come and go, and the dialog keeps no empty
    // area where they were.
    SetMinSize(wxDefaultSize);
    GetSizer()->SetSizeHints(this);
}

// Goes by the control's selection, because the stored index doesn't follow the user until
// TransferDataFromWindow; the check thus uses what is on screen.
int NMikeCheckDlg::ChoiceInputDevice(const wxChoice* choice) const
{
    return InputDeviceOfChoice(inputs_, choice->GetSelection());
}

int NMikeCheckDlg::ChoiceOutputDevice() const
{
    return OutputDeviceOfChoice(outputs_, outputChoice->GetSelection());
}

void NMikeCheckDlg::SoundCheck()
{
    if (noAudioRadio->GetValue())
        return;
    if (input1Choice->GetSelection() == wxNOT_FOUND)
        return;
    if (!levelRecorder_)
        levelRecorder_ = NewCheckRecorder<LevelCheckRecorder>(this);
    RestartLevelCheck(ChoiceInputDevice(input1Choice));
    // Input 2 is checked only if input 1 records: with no device or a failed start above, the
    // method ends before the echo recorder is made.
    if (!levelRecorder_->IsRecording())
        return;

    if (!dualInputRadio->GetValue() || input2Choice->GetSelection() == wxNOT_FOUND)
        return;
    if (!echoRecorder_)
        echoRecorder_ = NewCheckRecorder<EchoCheckRecorder>(this);
    RestartEchoCheck(ChoiceInputDevice(input2Choice), ChoiceOutputDevice());
}

void NMikeCheckDlg::RestartLevelCheck(int device)
{
    if (levelRecorder_->IsRecording())
        levelRecorder_->StopRecording();
    ResetMeter(1);
    if (device == WaveRecorder::kNoDevice)
        return;
    if (!levelRecorder_->Start(device)) {
        ReportError("%s", kStartFailed);
        levelRecorder_->StopRecording();
    }
}

void NMikeCheckDlg::RestartEchoCheck(int device, int output)
{
    if (echoRecorder_->IsRecording())
        echoRecorder_->StopRecording();
    ResetMeter(2);
    echoRecorder_->SetOutputDevice(output);
    if (device == WaveRecorder::kNoDevice)
        return;
    if (!echoRecorder_->Start(device)) {
        ReportError("%s", kStartFailed);
        echoRecorder_->StopRecording();
    }
}

void NMikeCheckDlg::StopSoundCheck()
{
    if (levelRecorder_) {
        if (levelRecorder_->IsRecording())
            levelRecorder_->StopRecording();
        // The destructor ends the capture thread, so delete comes before ResetMeter. The null
        // pointer lets this method run again, as it does after Cancel when the dialog is
        // destroyed, and tells the list handlers that no check is on.
        delete levelRecorder_;
        levelRecorder_ = nullptr;
        ResetMeter(1);
    }
    if (echoRecorder_) {
        if (echoRecorder_->IsRecording())
            echoRecorder_->StopRecording();
        delete echoRecorder_;
        echoRecorder_ = nullptr;
        ResetMeter(2);
    }
}

// Example: events posted during run 4 carry 4; the increment makes the count 5 and OnLevel drops
// them, so the zero set here isn't overwritten by an old level.
void NMikeCheckDlg::ResetMeter(int meter)
{
    // The recorder's thread has ended: whatever it posted carries the old count.
    ++meterRun_[meter - 1];
    (meter == 1 ? meter1 : meter2)->SetValue(0);
}

void NMikeCheckDlg::UpdateLevel(int meter, const int16_t* samples, int count)
{
    if (!samples || count <= 0 || (meter != 1 && meter != 2))
        return;
    MeterValue& value = meterValue_[meter - 1];
    // Stored before posted is tested: if an event is pending, OnLevel clears the flag first and
    // reads the level afterwards, so it sees this value. In the other order the value could miss
    // the event.
    value.level = MeterLevel(samples, count);
    // One event at a time per meter: it shows the latest value when it
    // arrives, so a window that falls behind never gathers a queue.
    if (value.posted.exchange(true))
        return;
    auto* event = new wxThreadEvent(wxEVT_THREAD, meter == 1 ? ID_METER1 : ID_METER2);
    event->SetExtraLong(meterRun_[meter - 1].load());
    wxQueueEvent(this, event);
}

void NMikeCheckDlg::OnLevel(wxThreadEvent& event)
{
    const int meter = event.GetId() == ID_METER1 ? 1 : 2;
    MeterValue& value = meterValue_[meter - 1];
    // Cleared before the stale test: an early return with the flag set would stop UpdateLevel from
    // posting for this meter again. It also comes before level is read, so a later value gets an
    // event of its own.
    value.posted = false;
    if (event.GetExtraLong() != meterRun_[meter - 1].load())
        return;
    (meter == 1 ? meter1 : meter2)->SetValue(value.level.load());
}

void NMikeCheckDlg::OnCloseWindow(wxCloseEvent& event)
{
    wxBusyCursor busy;
    StopSoundCheck();
    event.Skip();  // the toolkit ends the dialog as with Cancel
}

void NMikeCheckDlg::OnNoAudioSelected(wxCommandEvent&)
{
    SwitchInputType(0);
}

void NMikeCheckDlg::OnSingleInputSelected(wxCommandEvent&)
{
    SwitchInputType(1);
}

void NMikeCheckDlg::OnDualInputSelected(wxCommandEvent&)
{
    SwitchInputType(2);
}

void NMikeCheckDlg::SwitchInputType(int inputCount)
{
    // The enabled choices tell the type the controls show already.
    const int shown = input2Choice->IsEnabled() ? 2 : input1Choice->IsEnabled() ? 1 : 0;
    if (shown == inputCount)
        return;
    wxBusyCursor busy;
    // SoundCheck only starts recorders for the selected type, so going from dual to single needs
    // this stop, or the echo would go on with its meter hidden.
    StopSoundCheck();
    ShowInputType(inputCount);
    SoundCheck();
}

void NMikeCheckDlg::OnInput1Selected(wxCommandEvent&)
{
    if (levelRecorder_)
        RestartLevelCheck(ChoiceInputDevice(input1Choice));
}

void NMikeCheckDlg::OnInput2Selected(wxCommandEvent&)
{
    if (echoRecorder_)
        RestartEchoCheck(ChoiceInputDevice(input2Choice), ChoiceOutputDevice());
}

void NMikeCheckDlg::OnOutputSelected(wxCommandEvent&)
{
    if (echoRecorder_)
        RestartEchoCheck(ChoiceInputDevice(input2Choice), ChoiceOutputDevice());
}

void NMikeCheckDlg::OnOkClick(wxCommandEvent&)
{
    // TransferDataFromWindow has stopped the check by the time the dialog ends. The result is
    // wxID_OK, not the button's own id, and EndModal expects ShowModal to be running.
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}

void NMikeCheckDlg::OnCancelClick(wxCommandEvent&)
{
    wxBusyCursor busy;
    StopSoundCheck();
    EndModal(wxID_CANCEL);
}

void NMikeCheckDlg::OnHelpClick(wxCommandEvent&)
{
    // An unset std::function throws when called, so a dialog without a link function is treated
    // like one that got an empty address.
    const wxString link = helpLink_ ? helpLink_(kHelpTopic) : wxString();
    if (link.empty()) {
        Log("No address is configured for this page.");
        return;
    }
    OpenUrlOrFile(link, false, false);
}
