#pragma once
// Successive blocks of one sine, its phase carried from block to block: bin
// 150 of a 16384-point transform (439.453125 Hz at 48000 Hz) at peak 0.5, the
// tone the end-to-end tests play, which the analysis hears loud and clear.

#include <cmath>
#include <vector>

class ToneBlocks {
public:
    // Fills `block` with the tone's next samples.
    void fill(std::vector<float>& block) {
        for (float& v : block) {
            v = static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979323846 * 150.0 *
                                                  static_cast<double>(sample_++) / 16384.0));
        }
    }

private:
    long sample_ = 0;
};
