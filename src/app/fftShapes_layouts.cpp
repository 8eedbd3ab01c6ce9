// The Plane layout: each row is a straight line along x at its own depth z,
// one band every Mesh Spacing Width units, its height taken from the band
// value itself rather than from the spike the other layouts receive; white
// edge vertices extend the row by one spacing on each side and drop from
// height 0 to -Thickness.

#include "fftShapes_layouts.h"
#include "fftShapes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The value of the band at position i, or 0 when the last analysis holds no
// such band (a spacing below 1 or a band count changed since that analysis,
// both of which only a settings file or a caller outside the row loop can
// bring): a flat band keeps the row whole instead of reading past the end.
float bandValueAt(const std::vector<float>& spectrum, int i, int spacing) {
    if (spacing < 1 || i < 0) {
        return 0.0f;
    }
    const std::size_t band = static_cast<std::size_t>(i / spacing);
    return band < spectrum.size() ? spectrum[band] : 0.0f;
}

} // namespace

void fftShapes::makePlane(int i, float /*spike: the Plane reads the band value itself*/, int z) {
    const int spacing = meshSpacingWidth;
    // In place, as getSpectrum() would copy it (see colorVertices).
    const float v = bandValueAt(analyzer.spectrum, i, spacing);
    // Without normalisation the band value is not mapped through Max Volume,
    // so these heights run higher than the other layouts' spikes.
    const float p = (static_cast<float>(maxSpikeSize.get()) * v) * spikeScaleFactor;

    const float fz = static_cast<float>(z);
    const float low = static_cast<float>(-static_cast<std::int64_t>(thickness.get()));
    const ofFloatColor white = layouts::edgeColor(255.0f, 255.0f, 255.0f);

    if (layouts::isFirstBandWithEdge(i, p)) {
        const float x = static_cast<float>(-static_cast<std::int64_t>(spacing));
        mesh.addVertex(ofVec3f(x, low, fz));
        mesh.addColor(white);
        mesh.addVertex(ofVec3f(x, 0.0f, fz));
        mesh.addColor(white);
    }

    mesh.addVertex(ofVec3f(static_cast<float>(i), p, fz));
    colorVertices(i);

    if (layouts::isLastBandWithEdge(i, analyzer.getNumFFTbins(), spacing, p)) {
        const float x = static_cast<float>(static_cast<std::int64_t>(i) + spacing);
        mesh.addVertex(ofVec3f(x, 0.0f, fz));
        mesh.addColor(white);
        mesh.addVertex(ofVec3f(x, low, fz));
        mesh.addColor(white);
    }
}
