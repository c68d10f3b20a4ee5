// The audio devices dialog's rules without a window: meter arithmetic,
// stored choices fitted to the devices present, choice index to device id.
#include "audio/AudioDeviceChoices.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The other 2204 samples stay at 50, so the buffer's largest sample is peak only when peak is
// above 50; Buffer(0) still has a maximum of 50.
std::vector<int16_t> Buffer(int16_t peak, size_t at = 1000)
{
    std::vector<int16_t> samples(2205, 50);
    samples[at] = peak;
    return samples;
}

TEST(MeterLevel, ScalesTheLargestSampleSoThat6554FillsTheMeter)
{
    // 199 and 200 differ by one step yet give 0 and 3: scaling alone (199 * 100 / 6554) would also
    // give 3, so the pair pins a cut-off below 200. 3277 is half of 6554 and gives 50, and 6553
    // rounds down to 99.
    const struct {
        int16_t peak;
        int level;
    } cases[] = {{199, 0}, {200, 3}, {3277, 50}, {6553, 99}, {6554, 100}, {32767, 100}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak);
        // The temporary vector lives until the end of the full expression, so data() stays valid
        // during the call.
        EXPECT_EQ(MeterLevel(Buffer(c.peak).data(), 2205), c.level);
    }
    // The last sample counts like any other; negative samples never do.
    EXPECT_EQ(MeterLevel(Buffer(6554, 2204).data(), 2205), 100);
    // -32768 has no positive counterpart in int16_t, so this value would also expose an absolute
    // value taken in 16 bits.
    std::vector<int16_t> negative(2205, -32768);
    EXPECT_EQ(MeterLevel(negative.data(), 2205), 0);
    EXPECT_EQ(MeterLevel(nullptr, 2205), 0);
    EXPECT_EQ(MeterLevel(Buffer(6554).data(), 0), 0);
}

TEST(FitAudioChoices, StoredChoicesFitTheDevicesPresent)
{
    // Input index 0 is the default device, so with 3 inputs the valid indices are 0 to 3.
    // outputEntries already counts "None" and the default, so 5 entries allow 0 to 4. Input 1 out
    // of range falls back to 0, but input 2 goes to the last device: -2 with 3 inputs becomes 3.
    const struct {
        const char* what;
        int inputs, outputEntries;
        AudioChoices stored, fitted;
    } cases[] = {
        {"input 2 past the last device becomes the last", 3, 4, {2, 0, 7, 0}, {2, 0, 3, 0}},
        {"input 1 past the list or negative becomes the default", 3, 4, {1, 7, -2, 0}, {1, 0, 3, 0}},
        {"negative input 1", 2, 4, {1, -1, 2, 0}, {1, 0, 2, 0}},
        {"huge indices", 2, 4, {INT_MAX, INT_MAX, INT_MIN, INT_MAX}, {2, 0, 2, 0}},
        {"one input: dual becomes single", 1, 3, {2, 1, 1, 2}, {1, 1, 1, 2}},
        {"no input: no audio, both inputs none", 0, 2, {2, 0, 1, 1}, {0, -1, -1, 1}},
        {"the last output stays", 2, 5, {2, 1, 2, 4}, {2, 1, 2, 4}},
        {"an output past the list becomes None", 2, 5, {2, 1, 2, 5}, {2, 1, 2, 0}},
        {"a negative output selects nothing", 2, 5, {2, 1, 2, -7}, {2, 1, 2, -1}},
        {"a negative count is no audio", 2, 5, {-3, 1, 2, 0}, {0, 1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AudioChoices choices = c.stored;
        FitAudioChoices(choices, c.inputs, c.outputEntries, true);
        EXPECT_EQ(choices.inputCount, c.fitted.inputCount);
        EXPECT_EQ(choices.input1, c.fitted.input1);
        EXPECT_EQ(choices.input2, c.fitted.input2);
        EXPECT_EQ(choices.output, c.fitted.output);
    }
    // Three inputs would allow dual input, so it is the false argument that brings the count down
    // from 2 to 1.
    AudioChoices dual{2, 1, 2, 0};
    FitAudioChoices(dual, 3, 2, false);
    EXPECT_EQ(dual.inputCount, 1);
}

TEST(DeviceChoiceList, ADeviceLeftOutDoesNotMoveTheIdsAfterIt)
{
    // Device 1's name could not be read.
    const std::vector<wxString> names = {"Alpha", "", "Gamma"};
    // The unreadable name gets no label, so "Gamma" is choice 2 and keeps device id 2.
    const DeviceChoiceList inputs = MakeInputChoices(names);
    ASSERT_EQ(inputs.labels.size(), 3u);
    EXPECT_EQ(inputs.labels[0], "Default device");
    EXPECT_EQ(inputs.labels[1], "Alpha");
    EXPECT_EQ(inputs.labels[2], "Gamma");
    const DeviceChoiceList outputs = MakeOutputChoices(names);
    ASSERT_EQ(outputs.labels.size(), 4u);
    EXPECT_EQ(outputs.labels[0], "None");
    EXPECT_EQ(outputs.labels[1], "Default device");
    EXPECT_EQ(outputs.labels[3], "Gamma");

    const DeviceChoiceList empty;
    // An id of -1 stands for the default device and 1000 for no device, which is what "None" and
    // an index of -1 give. With an empty list the id is the index less the fixed entries: input 3
    // gives 3 - 1 = 2, output 4 gives 4 - 2 = 2.
    const struct {
        const DeviceChoiceList& list;
        bool output;
        int index, device;
    } cases[] = {
        {inputs, false, -1, 1000}, {inputs, false, 0, -1}, {inputs, false, 1, 0}, {inputs, false, 2, 2},
        {outputs, true, -1, 1000}, {outputs, true, 0, 1000}, {outputs, true, 1, -1}, {outputs, true, 3, 2},
        // Before the lists are filled an index counts by position.
        {empty, false, 0, -1},     {empty, false, 3, 2},     {empty, true, 1, -1},   {empty, true, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.output ? "output " : "input ") << c.index);
        EXPECT_EQ(c.output ? OutputDeviceOfChoice(c.list, c.index) : InputDeviceOfChoice(c.list, c.index), c.device);
    }
    EXPECT_EQ(inputs.IndexOf(2), 2);
    // Device 1 has no entry, so here -1 means not found, not the default device.
    EXPECT_EQ(inputs.IndexOf(1), -1);
}

}  // namespace
