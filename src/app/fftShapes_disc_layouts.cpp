// The Disc and the Wavy Disc layouts. Each row is a radial segment in the
// horizontal x-z plane, turned about the y axis with the row depth and slid
// outward with the time fraction; the band heights follow the spikes and an
// edge skirt hangs from the first and the last band down to -Thickness. The
// Wavy Disc is the same disc with a slow vertical wave on its skirt and
// skirt colours of its own, so one routine builds both.

#include "fftShapes.h"
#include "fftShapes_layouts.h"

#include <cmath>
#include <cstdint>

namespace {

struct DiscForm {
    // The skirt rides on the wave 10 sin(0.1 rowCount); the Disc's does not
    // (adding a zero wave would turn a height of -0 into +0 in the export).
    bool wavy;
    // Skirt colours, 8-bit grey or RGB, in the order the vertices are added:
    // the leading pair low then high, the trailing pair high then low.
    float leadingLow[3];
    float leadingHigh[3];
    float trailingHigh[3];
    float trailingLow[3];
};

constexpr DiscForm kDisc{false, {200, 200, 200}, {100, 100, 100}, {100, 100, 100}, {100, 100, 100}};
constexpr DiscForm kWavyDisc{
    true, {200, 200, 200}, {150, 150, 150}, {0, 100, 179}, {100, 100, 179}};

ofFloatColor skirtColor(const float (&rgb)[3]) {
    return layouts::edgeColor(rgb[0], rgb[1], rgb[2]);
}

// The wave is computed in double precision and stored as a float.
float skirtWave(int rowCount) {
    return static_cast<float>(10.0 * std::sin(0.1 * static_cast<double>(rowCount)));
}

void addDiscBand(fftShapes& shapes, const DiscForm& form, int i, float spike, int z) {
    const int spacing = shapes.meshSpacingWidth;
    const float speed = shapes.spinSpeed;
    const float radius = shapes.spinRadius;
    const float tau = shapes.timeFraction;

    const float a = layouts::rowAngle(z, shapes.maxMeshLength, speed);
    // Halved in integers first: an odd n * W puts band 0 at (n * W - 1) S tau.
    const std::int64_t half = layouts::rowSpan(shapes.analyzer.getNumFFTbins(), spacing) / 2;
    const float rho = static_cast<float>(i) + 2.0f * ((static_cast<float>(half) * speed) * tau);
    const float h = (radius * shapes.radToSpike) * (shapes.spikeScaleFactor * spike);
    const float x = rho * sinf(a);
    const float zr = rho * cosf(a);

    float low = static_cast<float>(-static_cast<std::int64_t>(shapes.thickness.get()));
    float high = h;
    if (form.wavy) {
        const float w = skirtWave(shapes.rowCount);
        low = low + w;
        high = h + w;
    }

    ofMesh& mesh = shapes.mesh;
    if (layouts::isFirstBandWithEdge(i, spike)) {
        mesh.addVertex(ofVec3f(x, low, zr));
        mesh.addColor(skirtColor(form.leadingLow));
        mesh.addVertex(ofVec3f(x, high, zr));
        mesh.addColor(skirtColor(form.leadingHigh));
    }

    mesh.addVertex(ofVec3f(x, h, zr));
    shapes.colorVertices(i);

    if (layouts::isLastBandWithEdge(i, shapes.analyzer.getNumFFTbins(), spacing, spike)) {
        mesh.addVertex(ofVec3f(x, high, zr));
        mesh.addColor(skirtColor(form.trailingHigh));
        mesh.addVertex(ofVec3f(x, low, zr));
        mesh.addColor(skirtColor(form.trailingLow));
    }
}

} // namespace

void fftShapes::makeDisc(int i, float spike, int z) {
    addDiscBand(*this, kDisc, i, spike, z);
}

void fftShapes::makeWavyDisc(int i, float spike, int z) {
    addDiscBand(*this, kWavyDisc, i, spike, z);
}
