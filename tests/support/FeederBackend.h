#pragma once
// An audio device whose own thread runs a feeder from open() until close():
// the feeder delivers blocks through the stream for as long as `running`
// holds. close() joins the thread, so no block arrives after it returns,
// and then calls `onClosed`.

#include "ofSoundStream.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class FeederBackend : public ofSoundStreamBackend {
public:
    using Feeder =
        std::function<void(ofSoundBlockSink& stream, int frames, const std::atomic<bool>& running)>;

    explicit FeederBackend(Feeder feeder, std::function<void()> onClosed = {})
        : feeder_(std::move(feeder)), onClosed_(std::move(onClosed)) {}
    ~FeederBackend() override { close(); }
    FeederBackend(const FeederBackend&) = delete;
    FeederBackend& operator=(const FeederBackend&) = delete;

    std::vector<std::string> listDevices() override { return {}; }

    bool open(const ofSoundStreamSettings& settings, ofSoundBlockSink& stream, std::string&) override {
        running_ = true;
        thread_ = std::thread(
            [this, &stream, frames = settings.bufferSize] { feeder_(stream, frames, running_); });
        return true;
    }

    void close() override {
        running_ = false;
        if (thread_.joinable()) {
            thread_.join();
            if (onClosed_) {
                onClosed_();
            }
        }
    }

private:
    Feeder feeder_;
    std::function<void()> onClosed_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};
