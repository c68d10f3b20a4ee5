/*
 * Tests the piece encoder without a sound device: synthetic samples go in buffer by buffer, and
 * the finished pieces are checked with outside MP3 tools. The static helpers for level, mixing and
 * the upload query are tested on small tables. A caller sets the encoder up, adds buffers until
 * one ends a piece, copies the data out, moves to the next piece and finishes at the end.
 */
#include "AudioTestDevices.h"
#include "Mp3Check.h"

#include "audio/engine/Mp3PieceEncoder.h"
#include "audio/engine/Mp3Recorder.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace {

// A tenth of a second at 22050 samples a second, so a piece of 20 buffers lasts two seconds.
constexpr int kB = 2205;

TEST(Mp3PieceEncoderTest, LevelLooksAtEverySixteenthSampleOfWholeSteps)
{
    struct Case {
        std::vector<int16_t> samples;
        int level;
    };
    auto with = [](size_t size, std::vector<std::pair<size_t, int16_t>> set) {
        std::vector<int16_t> s(size, 0);
        for (auto& p : set) s[p.first] = p.second;
        return s;
    };
    // 2205 samples hold 137 whole steps of 16. The last one starts at 136 * 16 = 2176, and samples
    // 2192 to 2204 belong to none.
    const Case cases[] = {
        {with(kB, {{0, 199}}), 199},
        {with(kB, {{32, 200}}), 200},
        {with(kB, {{1, 32767}}), 0},        // off the grid
        {with(kB, {{2176, 5000}}), 5000},   // first sample of the last whole step
        {with(kB, {{2192, 5000}}), 0},      // in the 13 samples after it
        {with(kB, {{0, -32768}}), 0},       // never below 0
        {with(15, {{0, 9000}}), 0},         // no whole step
        {with(16, {{0, 9000}}), 9000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.level, Mp3PieceEncoder::Level(c.samples.data(), int(c.samples.size())));
}

TEST(Mp3PieceEncoderTest, MixIsTheFlooredAverageIn32Bits)
{
    // The sum needs more than 16 bits: 32767 + 32767 = 65534. Flooring shows on odd negative sums,
    // where -3 gives -2 and a division towards zero would give -1.
    const std::tuple<int16_t, int16_t, int16_t> cases[] = {
        {1000, -1001, -1}, {32767, 32767, 32767}, {-32768, -32768, -32768}, {3, 0, 1}, {-3, 0, -2}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        int16_t into[2] = {std::get<0>(c), 77};
        const int16_t other[2] = {std::get<1>(c), 1000};
        Mp3PieceEncoder::Mix(into, other, 1);
        EXPECT_EQ(std::get<2>(c), into[0]);
        EXPECT_EQ(77, into[1]);  // beyond the count, untouched
    }
}

TEST(Mp3PieceEncoderTest, PieceQueryCarriesFolderSenderAndMarks)
{
    EXPECT_EQ("dir=evt/nmedia&deleteOld=1&from=42", Mp3Recorder::PieceQuery("evt/nmedia", true, "42", false));
    EXPECT_EQ("dir=evt/nmedia&deleteOld=0&from=42&silent=1", Mp3Recorder::PieceQuery("evt/nmedia", false, "42", true));
    // An unescaped "&" in the sender would start a new parameter; the slash in the folder stays as
    // it is.
    EXPECT_EQ("dir=a%20b/c&deleteOld=0&from=x%26y", Mp3Recorder::PieceQuery("a b/c", false, "x&y", false));
}

TEST(Mp3PieceEncoderTest, TwentyFiveBuffersMakeAPieceOfTwentyAndALastOfFive)
{
    const auto input = Signal(25 * kB, 7);
    Mp3PieceEncoder encoder;
    ASSERT_TRUE(encoder.Setup());
    std::vector<std::string> pieces;
    for (int b = 0; b < 25; ++b) {
        const bool ended = encoder.Add(input.data() + b * kB, kB, 1000);
        // Buffers count from 0, so the twentieth, b = 19, is the one that ends the piece.
        EXPECT_EQ(b == 19, ended) << b;
        if (ended) {
            EXPECT_EQ(20 * kB, encoder.PieceSamples());
            // The data is copied before NextPiece(), which empties the piece.
            pieces.emplace_back(reinterpret_cast<const char*>(encoder.PieceData()), encoder.PieceSize());
            encoder.NextPiece();
        }
    }
    // The last five buffers never fill a piece, so no Add() reports them; Finish() completes what
    // is left, 5 * 2205 = 11025 samples.
    ASSERT_TRUE(encoder.Finish());
    EXPECT_EQ(5 * kB, encoder.PieceSamples());
    pieces.emplace_back(reinterpret_cast<const char*>(encoder.PieceData()), encoder.PieceSize());

    TempFolder folder;
    const Mp3Info first = CheckMp3(folder, pieces[0]);
    const Mp3Info last = CheckMp3(folder, pieces[1]);
    for (const Mp3Info* info : {&first, &last}) {
        EXPECT_TRUE(info->valid) << info->report;
        EXPECT_EQ(22050, info->rate);
        EXPECT_EQ(1, info->channels);
        EXPECT_EQ(16000, info->bitRate);
    }
    // Two seconds are 76.6 frames of 576 samples; the last piece holds the rest.
    const int frames = first.frames + last.frames;
    // One lame run over the same input gives the same number of frames, so the cut between the
    // pieces neither adds nor loses one.
    EXPECT_EQ(CheckMp3(folder, ReferenceMp3(folder, input)).frames, frames);
    // 44100 / 576 is about 76.6, and the tolerance admits 75 to 78 frames, as an encoder holds
    // some samples back at the cut.
    EXPECT_NEAR(20 * kB / 576.0, first.frames, 2.0);
}

TEST(Mp3PieceEncoderTest, SilenceIsJudgedOnThePiecesPeak)
{
    const std::pair<std::vector<int>, bool> cases[] = {
        {{0, 199, 12}, true},
        {{0, 200, 12}, false},
        {{199}, true},
        {{32767}, false},
    };
    for (const auto& c : cases) {
        Mp3PieceEncoder encoder;
        ASSERT_TRUE(encoder.Setup());
        // The samples are zero throughout, so the verdict rests on the level passed to Add(): a
        // single 200 among lower levels makes the piece loud.
        const std::vector<int16_t> samples(kB, 0);
        for (int level : c.first)
            encoder.Add(samples.data(), kB, level);
        EXPECT_EQ(c.second, encoder.PieceSilent());
        encoder.NextPiece();
        // A new piece starts silent, whatever the peak of the one before.
        EXPECT_TRUE(encoder.PieceSilent());
    }
}

TEST(Mp3PieceEncoderTest, EncoderErrorsDropThePieceAndKeepTheBufferBounds)
{
    // A buffer too small for the encoder's output makes it fail.
    Mp3PieceEncoder encoder(16);
    ASSERT_TRUE(encoder.Setup());
    const auto input = Signal(20 * kB, 2);
    bool ended = false;
    for (int b = 0; b < 20; ++b)
        ended = encoder.Add(input.data() + b * kB, kB, 500);
    // A failing encoder still counts the buffers, so the piece ends at the twentieth as usual and
    // the failure shows in PieceFailed().
    EXPECT_TRUE(ended);
    EXPECT_TRUE(encoder.PieceFailed());
    EXPECT_LE(encoder.PieceSize(), 16u);
    // Moving on clears the failure and the size, so one bad piece does not mark the next.
    encoder.NextPiece();
    EXPECT_FALSE(encoder.PieceFailed());
    EXPECT_EQ(0u, encoder.PieceSize());
}

TEST(Mp3PieceEncoderTest, NothingIsEncodedWithoutAnEncoder)
{
    Mp3PieceEncoder encoder;
    const auto input = Signal(kB);
    EXPECT_FALSE(encoder.Add(input.data(), kB, 100));
    EXPECT_FALSE(encoder.Finish());
    EXPECT_EQ(0u, encoder.PieceSize());
    ASSERT_TRUE(encoder.Setup());
    // Close() leads back to the state before Setup(), in which Add() takes the samples without
    // ending a piece.
    encoder.Close();
    EXPECT_FALSE(encoder.IsReady());
    EXPECT_FALSE(encoder.Add(input.data(), kB, 100));
}

}  // namespace
