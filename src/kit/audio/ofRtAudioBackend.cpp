#include "ofRtAudioBackend.h"

#include "ofAudioFailureWatch.h"
#include "ofLog.h"

#include <RtAudio.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class RtAudioBackend;

// RtAudio's error callback carries no user pointer. The block handler runs
// on the stream's own thread, so it leaves its back end here, and a report
// raised on that thread finds it; reports raised by calls from the main
// thread find none and are left to those calls' own results.
thread_local RtAudioBackend* tCallingBackend = nullptr;

// What the block handler returns to have the library abort the stream: its
// thread then waits instead of reading from a dead device again.
constexpr int kAbortStream = 2;

class RtAudioBackend : public ofSoundStreamBackend {
public:
    ~RtAudioBackend() override { close(); }

    std::vector<std::string> listDevices() override {
        std::vector<std::string> lines;
        try {
            const std::vector<RtAudio::DeviceInfo>& devices = probedDevices();
            if (devices.empty()) {
                lines.emplace_back("no audio devices found");
            }
            for (unsigned int id = 0; id < devices.size(); ++id) {
                const RtAudio::DeviceInfo& info = devices[id];
                if (!info.probed) {
                    continue;
                }
                std::string line = "[" + std::to_string(id) + "] " + info.name +
                                   " [in:" + std::to_string(info.inputChannels) +
                                   " out:" + std::to_string(info.outputChannels) + "]";
                if (info.isDefaultInput) {
                    line += " (default in)";
                }
                if (info.isDefaultOutput) {
                    line += " (default out)";
                }
                lines.push_back(std::move(line));
            }
        } catch (const std::exception& error) {
            lines.emplace_back(std::string("could not list the audio devices: ") + error.what());
        }
        return lines;
    }

    bool open(const ofSoundStreamSettings& settings, ofSoundBlockSink& sink,
              std::string& error) override {
        close();
        if (settings.numInputChannels <= 0 || settings.sampleRate <= 0 ||
            settings.bufferSize <= 0) {
            error = "unusable stream format";
            return false;
        }
        try {
            RtAudio& audio = library();
            if (audio.getDeviceCount() == 0) {
                error = "no audio device found";
                return false;
            }
            RtAudio::StreamParameters input;
            input.deviceId = audio.getDefaultInputDevice();
            warnWhenNoInputIsTheDefault(input.deviceId);
            // The next list is probed afresh.
            devices_.reset();
            input.nChannels = static_cast<unsigned int>(settings.numInputChannels);
            input.firstChannel = 0;
            RtAudio::StreamOptions options;
            options.numberOfBuffers = static_cast<unsigned int>(settings.numBuffers);
            options.streamName = "Quillarn";
            unsigned int frames = static_cast<unsigned int>(settings.bufferSize);
            sink_ = &sink;
            channels_ = settings.numInputChannels;
            watch_ = ofAudioFailureWatch();
            audio.openStream(
                nullptr, &input, RTAUDIO_FLOAT32, static_cast<unsigned int>(settings.sampleRate),
                &frames, &RtAudioBackend::callback, this, &options, &RtAudioBackend::errorCallback);
            audio.startStream();
            return true;
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        closeQuietly();
        sink_ = nullptr;
        return false;
    }

    void close() override {
        closeQuietly();
        sink_ = nullptr;
    }

    // The library's own state, read without its lock: a JACK client that
    // the server shut down is closed by the library on a thread of its own,
    // which writes this state last, and no block comes after that.
    bool streamRunning() override { return audio_ && audio_->isStreamRunning(); }

private:
    // Created on first use so that a process that never opens audio never
    // probes the sound system. Warnings stay off: a missing device must end
    // in the stream's one error line, not in pages of probing noise.
    RtAudio& library() {
        if (!audio_) {
            audio_ = std::make_unique<RtAudio>();
            audio_->showWarnings(false);
        }
        return *audio_;
    }

    // The library folds inputs that are described alike (two null sinks, two
    // identical microphones) into one entry, which keeps the name of only
    // one of them; the server's default input may then be none of the
    // entries, and the stream records another input without a word. The
    // library offers no way to name the server's default instead, so at
    // least say which input is opened.
    // Only a remark: a device that cannot be probed here must not keep the
    // stream from opening.
    void warnWhenNoInputIsTheDefault(unsigned int opened) {
        try {
            const std::vector<RtAudio::DeviceInfo>& devices = probedDevices();
            for (const RtAudio::DeviceInfo& info : devices) {
                if (info.probed && info.inputChannels > 0 && info.isDefaultInput) {
                    return;
                }
            }
            const std::string name = opened < devices.size() ? devices[opened].name : "";
            ofLogWarning("ofRtAudioSoundStream")
                << "no listed audio input is marked as the default; opening [" << opened << "] "
                << name;
        } catch (const std::exception&) {
            // Nothing to remark on then; the open goes on as it would.
        }
    }

    // Probing can open every device (ALSA does), so the list printed at
    // start and the open that follows it share one probe.
    const std::vector<RtAudio::DeviceInfo>& probedDevices() {
        if (!devices_) {
            RtAudio& audio = library();
            std::vector<RtAudio::DeviceInfo> devices;
            const unsigned int count = audio.getDeviceCount();
            for (unsigned int id = 0; id < count; ++id) {
                devices.push_back(audio.getDeviceInfo(id));
            }
            devices_ = std::move(devices);
        }
        return *devices_;
    }

    void closeQuietly() {
        if (!audio_) {
            return;
        }
        try {
            if (audio_->isStreamRunning()) {
                audio_->stopStream();
            }
        } catch (const std::exception&) {
            // Stopping failed: closing below still releases the device.
        }
        try {
            if (audio_->isStreamOpen()) {
                audio_->closeStream();
            }
        } catch (const std::exception&) {
            // Nothing left to release that the library would let us.
        }
    }

    static int callback(void* /*output*/, void* input, unsigned int frames, double /*time*/,
                        RtAudioStreamStatus status, void* user) {
        auto* self = static_cast<RtAudioBackend*>(user);
        tCallingBackend = self;
        if (!self->watch_.acceptBlock((status & RTAUDIO_INPUT_OVERFLOW) != 0)) {
            // The block is the one the failed read left behind.
            self->reportLost();
            return kAbortStream;
        }
        if (self->sink_ != nullptr) {
            self->sink_->deliverBlock(static_cast<float*>(input), static_cast<int>(frames),
                                      self->channels_, status != 0);
        }
        return 0;
    }

    // Called by the library with its stream lock held: it only takes note.
    static void errorCallback(RtAudioError::Type type, const std::string& text) {
        RtAudioBackend* self = tCallingBackend;
        if (self != nullptr && self->watch_.noteReport(type == RtAudioError::WARNING, text)) {
            self->reportLost();
        }
    }

    void reportLost() {
        if (sink_ != nullptr) {
            sink_->reportInputLost(watch_.cause().c_str());
        }
    }

    std::unique_ptr<RtAudio> audio_;
    std::optional<std::vector<RtAudio::DeviceInfo>> devices_;
    ofSoundBlockSink* sink_ = nullptr;
    int channels_ = 1;
    // Audio thread only, between open and close.
    ofAudioFailureWatch watch_;
};

} // namespace

std::unique_ptr<ofSoundStreamBackend> ofCreateRtAudioBackend() {
    return std::make_unique<RtAudioBackend>();
}
