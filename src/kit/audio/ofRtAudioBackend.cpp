#include "ofRtAudioBackend.h"

#include <RtAudio.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

class RtAudioBackend : public ofSoundStreamBackend {
public:
    ~RtAudioBackend() override { close(); }

    std::vector<std::string> listDevices() override {
        std::vector<std::string> lines;
        try {
            RtAudio& audio = library();
            const unsigned int count = audio.getDeviceCount();
            if (count == 0) {
                lines.emplace_back("no audio devices found");
            }
            for (unsigned int id = 0; id < count; ++id) {
                const RtAudio::DeviceInfo info = audio.getDeviceInfo(id);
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

    bool open(const ofSoundStreamSettings& settings, ofSoundStream& stream,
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
            input.nChannels = static_cast<unsigned int>(settings.numInputChannels);
            input.firstChannel = 0;
            RtAudio::StreamOptions options;
            options.numberOfBuffers = static_cast<unsigned int>(settings.numBuffers);
            options.streamName = "Quillarn";
            unsigned int frames = static_cast<unsigned int>(settings.bufferSize);
            stream_ = &stream;
            channels_ = settings.numInputChannels;
            audio.openStream(nullptr, &input, RTAUDIO_FLOAT32,
                             static_cast<unsigned int>(settings.sampleRate), &frames,
                             &RtAudioBackend::callback, this, &options);
            audio.startStream();
            return true;
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        closeQuietly();
        stream_ = nullptr;
        return false;
    }

    void close() override {
        closeQuietly();
        stream_ = nullptr;
    }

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
        if (self->stream_ != nullptr) {
            self->stream_->deliverBlock(static_cast<float*>(input), static_cast<int>(frames),
                                        self->channels_, status != 0);
        }
        return 0;
    }

    std::unique_ptr<RtAudio> audio_;
    ofSoundStream* stream_ = nullptr;
    int channels_ = 1;
};

} // namespace

std::unique_ptr<ofSoundStreamBackend> ofCreateRtAudioBackend() {
    return std::make_unique<RtAudioBackend>();
}
