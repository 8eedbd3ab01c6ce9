#pragma once
// An audio device that opens (or refuses to) on command, remembers what the
// stream asked it for, and lets the test push blocks through the stream as
// the audio thread would. Install it with installFakeSoundDevice(); put the
// default back with ofSetSoundStreamBackendFactory(nullptr).

#include "ofSoundStream.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct FakeSoundDevice {
    bool refuse = false;
    std::string reason;
    ofSoundBlockSink* stream = nullptr;
    int opens = 0;
    // What the last open asked for.
    ofSoundStreamSettings requested;
};

class FakeSoundBackend : public ofSoundStreamBackend {
public:
    explicit FakeSoundBackend(std::shared_ptr<FakeSoundDevice> device)
        : device_(std::move(device)) {}
    std::vector<std::string> listDevices() override { return {"[0] Fake Input [in:1 out:0]"}; }
    bool open(const ofSoundStreamSettings& settings, ofSoundBlockSink& stream,
              std::string& error) override {
        ++device_->opens;
        device_->requested = settings;
        if (device_->refuse) {
            error = device_->reason;
            return false;
        }
        device_->stream = &stream;
        return true;
    }
    void close() override { device_->stream = nullptr; }

private:
    std::shared_ptr<FakeSoundDevice> device_;
};

inline std::shared_ptr<FakeSoundDevice> installFakeSoundDevice() {
    auto device = std::make_shared<FakeSoundDevice>();
    ofSetSoundStreamBackendFactory([device] { return std::make_unique<FakeSoundBackend>(device); });
    return device;
}
