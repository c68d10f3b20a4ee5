// The rules of the audio devices dialog without a window: the device lists its
// choices show with the device id behind every entry, the stored choices made
// to fit the devices present, and the level meter's arithmetic.
#pragma once

#include "platform/WaveDevices.h"

#include <cstdint>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

// One choice list: the texts shown and the device id behind each entry.
// Entries are built together with the ids, so a device left out of the list
// does not move the ids of the devices after it.
struct DeviceChoiceList {
    wxArrayString labels;
    std::vector<int> ids;

    // The device id behind an entry; kNoDevice (1000) for an index outside the list.
    int IdAt(int index) const;
    // The entry of a device id; -1 when it is not listed.
    int IndexOf(int deviceId) const;
    int Count() const { return static_cast<int>(ids.size()); }
};

// The device names in id order; an empty name marks a device whose name could
// not be read as text (it is left out of the lists). Any thread.
std::vector<wxString> ReadWaveDeviceNames(WaveDirection direction);

// Input choices: "Default device" (-1), then every device with a readable name.
DeviceChoiceList MakeInputChoices(const std::vector<wxString>& names);
// Echo output choices: "None" (kNoDevice), "Default device" (-1), then the devices.
DeviceChoiceList MakeOutputChoices(const std::vector<wxString>& names);

// The dialog's stored choices: choice indices and the input count.
struct AudioChoices {
    int inputCount = 0;  // 0 no audio, 1 single input, 2 dual input
    int input1 = 0;      // index into the input choices; -1 none
    int input2 = 1;
    int output = 0;      // index into the output choices; -1 none (no echo)
};

// Makes stored choices fit the lists: with no input device both inputs are -1;
// otherwise input 1 outside 0..devices becomes 0 and input 2 outside it becomes
// the last device; an output index past the list becomes 0 ("None") and a
// negative one -1; the input count is held to 0..devices and to 1 when dual
// input is not allowed. inputDevices counts the devices listed, without "Default device".
void FitAudioChoices(AudioChoices& choices, int inputDevices, int outputEntries, bool dualAllowed);

// The device id of an input choice index: -1 and below give kNoDevice, else the
// list's id; an index the list does not hold (a list not filled yet) counts by
// position (0 the default device, k device k-1).
int InputDeviceOfChoice(const DeviceChoiceList& list, int index);
// The same for the output list: 0 and below give kNoDevice, 1 the default
// device, k device k-2 by position.
int OutputDeviceOfChoice(const DeviceChoiceList& list, int index);

// Range of the level meters.
constexpr int kMeterRange = 100;
// The meter value of a buffer: the largest sample (never below 0; below 200
// counts as silence) scaled so that 6,554 fills the meter, truncated, held to
// 0..range. 0 for no samples. Any thread.
int MeterLevel(const int16_t* samples, int count, int range = kMeterRange);
