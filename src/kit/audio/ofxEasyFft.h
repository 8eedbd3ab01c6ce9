#pragma once
// The FFT front end: records the default audio input on the audio thread
// into a sliding window of the newest samples and, once per frame on the
// main thread, turns that window into magnitude bins.
//
// Threads: audioReceived runs on the audio device's thread; it only copies
// the block into the waiting window (storage allocated by setup) under the
// one short lock, and never allocates, logs or waits on anything else.
// Everything else is main-thread only.

#include "ofBaseApp.h"

#include <Poco/Mutex.h>

#include <memory>
#include <vector>

class ofSoundStream;
class ofxFft;

enum fftWindowType {
    OF_FFT_WINDOW_RECTANGULAR = 0,
    OF_FFT_WINDOW_BARTLETT = 1,
    OF_FFT_WINDOW_HANN = 2,
    OF_FFT_WINDOW_HAMMING = 3,
    OF_FFT_WINDOW_SINE = 4,
};

enum fftImplementation {
    OF_FFT_BASIC = 0,
    OF_FFT_FFTW = 1,
};

class ofxEasyFft : public ofBaseSoundInput {
public:
    ofxEasyFft();
    // Closes the sound stream before the buffers go.
    ~ofxEasyFft() override;
    ofxEasyFft(const ofxEasyFft&) = delete;
    ofxEasyFft& operator=(const ofxEasyFft&) = delete;

    // Plans the transform of `bufferSize` points, sizes the window and the
    // bins (bufferSize / 2 + 1), prints the audio device list and opens the
    // default input (one channel, float32) with blocks of audioBufferSize
    // frames at audioSampleRate. A stream that cannot be opened logs one
    // error line; the bins then stay silent.
    void setup(int bufferSize = 16384, fftWindowType windowType = OF_FFT_WINDOW_HAMMING,
               fftImplementation implementation = OF_FFT_FFTW, int audioBufferSize = 256,
               int audioSampleRate = 48000);

    // Set before setup (the audio thread only reads it afterwards).
    void setUseNormalization(bool normalize);

    // Main thread, once per frame: copy the newest window out under the lock,
    // window it, transform, and store amplitudes scaled by 2 / sum(window) so
    // that a sine of peak A centred on a bin reads A there. Once the stream
    // has lost its input the window is silence from then on; while it is
    // stalled (no block for a while), until blocks come again.
    void update();

    std::vector<float>& getBins();
    const std::vector<float>& getAudio() const;

    // The block handler: appends `bufferSize` frames (first channel of
    // `nChannels`) to the window and hands a copy to the main thread.
    void audioReceived(float* input, int bufferSize, int nChannels);
    void audioIn(float* input, int bufferSize, int nChannels) override {
        audioReceived(input, bufferSize, nChannels);
    }

    // True once setup opened an input stream.
    bool isStreamOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
