#pragma once
// The RtAudio back end of the sound stream: the default input device of the
// first audio API that has devices (JACK, PulseAudio or ALSA), float32.
// Every RtAudioError is caught inside and turned into an error string. A
// read that fails for good on the stream's thread (the sound server ended,
// the device went away) aborts the stream there and is reported to the
// stream as a lost input. A stream that the library closes by itself (a
// JACK server shutting the client down) shows in streamRunning().

#include "ofSoundStream.h"

#include <memory>

std::unique_ptr<ofSoundStreamBackend> ofCreateRtAudioBackend();
