#pragma once
// The RtAudio back end of the sound stream: the default input device of the
// first audio API that has devices (JACK, PulseAudio or ALSA), float32.
// Every RtAudioError is caught inside and turned into an error string.

#include "ofSoundStream.h"

#include <memory>

std::unique_ptr<ofSoundStreamBackend> ofCreateRtAudioBackend();
