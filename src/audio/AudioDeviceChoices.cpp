/*
 * Connects the entries of the audio dialog's lists with device ids and does the arithmetic of its
 * level meter. ReadWaveDeviceNames gives names whose position is the device id, and the two Make
 * functions turn them into lists that store the id beside each label. FitAudioChoices corrects
 * stored indices against the list sizes, and the two OfChoice functions turn an index back into an
 * id.
 */
#include "audio/AudioDeviceChoices.h"

#include "audio/engine/WaveRecorder.h"

#include <algorithm>
#include <wx/intl.h>

namespace {

constexpr int kSilentPeak = 200;
constexpr double kFullScale = 32767;
constexpr int kMeterGain = 5;

void AddDevices(DeviceChoiceList& list, const std::vector<wxString>& names)
{
    for (size_t id = 0; id < names.size(); ++id) {
        // The id is the position in names, counted over skipped devices too: "Mic", "", "Line"
        // give ids 0 and 2.
        if (names[id].empty())
            continue;
        list.labels.Add(names[id]);
        list.ids.push_back(static_cast<int>(id));
    }
}

}  // namespace

int DeviceChoiceList::IdAt(int index) const
{
    if (index < 0 || index >= Count())
        return WaveRecorder::kNoDevice;
    return ids[static_cast<size_t>(index)];
}

int DeviceChoiceList::IndexOf(int deviceId) const
{
    const auto found = std::find(ids.begin(), ids.end(), deviceId);
    return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
}

std::vector<wxString> ReadWaveDeviceNames(WaveDirection direction)
{
    std::vector<wxString> names;
    // A name that does not convert still takes its place, as the position has to stay the id.
    for (const WaveDeviceInfo& device : ListWaveDevices(direction))
        names.push_back(wxString::FromUTF8(device.name.c_str()));  // invalid UTF-8 gives ""
    return names;
}

DeviceChoiceList MakeInputChoices(const std::vector<wxString>& names)
{
    DeviceChoiceList list;
    list.labels.Add(_("Default device"));
    list.ids.push_back(kWaveDefaultDevice);
    AddDevices(list, names);
    return list;
}

DeviceChoiceList MakeOutputChoices(const std::vector<wxString>& names)
{
    DeviceChoiceList list;
    list.labels.Add(_("None"));
    list.ids.push_back(WaveRecorder::kNoDevice);
    list.labels.Add(_("Default device"));
    list.ids.push_back(kWaveDefaultDevice);
    AddDevices(list, names);
    return list;
}

void FitAudioChoices(AudioChoices& choices, int inputDevices, int outputEntries, bool dualAllowed)
{
    const int n = inputDevices;
    if (n <= 0) {
        choices.input1 = -1;
        choices.input2 = -1;
    } else {
        // Entry 0 is the default device, so n itself is a valid index: with two devices a stored 5
        // becomes 0 for input 1 and 2 for input 2.
        if (choices.input1 > n || choices.input1 < 0)
            choices.input1 = 0;
        if (choices.input2 > n || choices.input2 < 0)
            choices.input2 = n;
    }
    if (choices.output >= outputEntries)
        choices.output = 0;
    else if (choices.output < 0)
        choices.output = -1;
    // A negative count would select no input type at all.
    choices.inputCount = std::max(0, std::min(choices.inputCount, std::max(n, 0)));
    if (choices.inputCount > 1 && !dualAllowed)
        choices.inputCount = 1;
}

int InputDeviceOfChoice(const DeviceChoiceList& list, int index)
{
    if (index < 0)
        return WaveRecorder::kNoDevice;
    if (index < list.Count())
        return list.IdAt(index);
    // With an empty list, index 3 means device 2, as if no device had been left out.
    return index == 0 ? kWaveDefaultDevice : index - 1;
}

int OutputDeviceOfChoice(const DeviceChoiceList& list, int index)
{
    if (index <= 0)
        return WaveRecorder::kNoDevice;
    if (index < list.Count())
        return list.IdAt(index);
    return index == 1 ? kWaveDefaultDevice : index - 2;
}

int MeterLevel(const int16_t* samples, int count, int range)
{
    if (!samples || count <= 0)
        return 0;
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, static_cast<int>(samples[i]));
    if (peak < kSilentPeak)
        return 0;
    // With range 100, a peak of 200 gives 3 (3.05 truncated) and 6,554 gives 100; louder peaks are
    // cut to range below.
    const int value = static_cast<int>(double(range) * peak * kMeterGain / kFullScale);
    return std::max(0, std::min(value, range));
}
