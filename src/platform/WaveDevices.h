// Wave-in and wave-out devices over ALSA, in the one format the program uses
// (16-bit mono PCM at 22,050 Hz). Device ids 0..n-1 are the PCMs of ALSA's
// device hints that can capture (or play) in hint order, -1 is "default".
// Failures come back as the wave result codes below, which WaveErrorText turns
// into the program's texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum WaveResult {
    kWaveOk = 0,
    kWaveError = 1,           // any failure without a closer code
    kWaveBadDeviceId = 2,     // no device of that id
    kWaveAllocated = 4,       // the device is held by another program
    kWaveInvalidHandle = 5,   // the device is not open
    kWaveNoDriver = 6,
    kWaveNoMemory = 7,
    kWaveBadFormat = 32,      // the device refuses the format
    kWaveStillPlaying = 33,   // the buffer is still queued
    kWaveUnprepared = 34,
};

enum class WaveDirection { In, Out };

// Device id of the system's default device.
constexpr int kWaveDefaultDevice = -1;
// The fixed format.
constexpr unsigned kWaveRate = 22050;
constexpr unsigned kWaveBlockAlign = 2;  // bytes per sample frame

struct WaveDeviceInfo {
    std::string pcm;   // ALSA name to open
    std::string name;  // shown to the user: the hint's description, first line
};

// The devices that can capture (In) or play (Out), in id order. Any thread.
std::vector<WaveDeviceInfo> ListWaveDevices(WaveDirection direction);
// The device of an id; kWaveBadDeviceId when there is none.
int FindWaveDevice(WaveDirection direction, int id, WaveDeviceInfo& device);
// The wave result code for a negative ALSA error.
int WaveResultFromAlsa(int alsaError);

// One open ALSA PCM in the fixed format. Reading and writing never block
// without end: a read waits for samples or for Wake, a write never waits.
// One thread reads or writes; Wake may be called from any thread.
class WavePcm {
public:
    WavePcm();
    ~WavePcm();
    WavePcm(const WavePcm&) = delete;
    WavePcm& operator=(const WavePcm&) = delete;

    // Whether the device takes the fixed format: opens it briefly. kWaveOk,
    // kWaveBadFormat, or the open's failure.
    static int QueryFormat(WaveDirection direction, int id);

    // Opens the device of the id; a wave result code.
    int Open(WaveDirection direction, int id);
    // Sets the fixed format with the device's buffer made of periods of
    // periodFrames; playback starts as soon as a sample is written. A code.
    int SetFormat(unsigned periodFrames, unsigned periods);
    void Close();
    bool IsOpen() const { return pcm_ != nullptr; }

    enum class ReadEnd { Full, Woken, Failed };
    // Fills frames samples, waiting as long as it takes unless Wake is called;
    // an overrun is recovered (counted) and reading goes on. got receives the
    // samples read when the read ends early.
    ReadEnd Read(int16_t* samples, size_t frames, size_t& got);
    // Makes a waiting Read return Woken (what it read so far is lost); a later
    // Read also returns at once until the wake was taken, or the next Open.
    // Any thread.
    void Wake();

    // Frames that can be written now (an underrun is recovered first), or a
    // negative wave code.
    long Writable();
    // Writes up to frames samples without waiting; the count written, or a
    // negative wave code. An underrun is recovered and the write tried again.
    long Write(const int16_t* samples, size_t frames);
    // Samples written and not yet played.
    unsigned long Queued();
    // The device's buffer size in frames after SetFormat.
    unsigned long BufferFrames() const { return bufferFrames_; }
    // Overruns and underruns recovered since Open.
    unsigned Xruns() const { return xruns_; }

private:
    bool Recover(int error);

    struct _snd_pcm* pcm_ = nullptr;
    int wakeFd_ = -1;
    unsigned long bufferFrames_ = 0;
    unsigned xruns_ = 0;
};
