// The five tube layouts: Circular, Spiral, Curvy, Spring and Spire. Each row
// is a line of bands along x, turned about the x axis with the row depth,
// every band standing out from the axis by a radius that grows with its
// spike; edge pairs at both ends reach down to an inner radius that ignores
// the spike. The five differ only in how the row moves along x and whether
// the radii shrink with the time fraction, so one routine builds them all.

#include "fftShapes.h"
#include "fftShapes_layouts.h"
#include "ofUtils.h"

#include <cmath>
#include <cstdint>

namespace {

// How a row moves along the tube's axis.
enum class Along {
    fixed, // Circular, Spiral: band i at x = i
    sway,  // Curvy: every vertex moved by 500 sin(elapsed seconds), read per vertex
    coil,  // Spring: moved by ((n + 1) W + 1) tau; the trailing pair by ((n + 1) tau) W
    cone,  // Spire: moved by (n W) tau
};

struct TubeForm {
    Along along;
    // Time fraction at which both radii reach 0; 0 keeps the radii.
    float shrinkEnd;
};

constexpr TubeForm kCircular{Along::fixed, 0.0f};
constexpr TubeForm kSpiral{Along::fixed, 7.0f};
constexpr TubeForm kCurvy{Along::sway, 0.0f};
constexpr TubeForm kSpring{Along::coil, 0.0f};
constexpr TubeForm kSpire{Along::cone, 5.0f};

enum class Place { leading, main, trailing };

float swayOffset() {
    return 500.0f * sinf(ofGetElapsedTimef());
}

// The x of one vertex of band position i. The formulas keep their own order
// of operations (offset + i, then + W) so that each layout's figures come
// out exactly; the Spring's trailing pair lacks the "+ 1" term on purpose,
// which leaves it W - tau beyond the last band rather than W.
float axisX(Along along, Place place, int i, int numBands, int spacing, float tau) {
    const float fi = static_cast<float>(i);
    const float fw = static_cast<float>(spacing);
    if (along == Along::fixed) {
        switch (place) {
        case Place::leading:
            return static_cast<float>(-static_cast<std::int64_t>(spacing));
        case Place::main:
            return fi;
        case Place::trailing:
            return static_cast<float>(static_cast<std::int64_t>(i) + spacing);
        }
    }
    float offset = 0.0f;
    switch (along) {
    case Along::sway:
        offset = swayOffset();
        break;
    case Along::coil:
        if (place == Place::trailing) {
            offset = (static_cast<float>(static_cast<std::int64_t>(numBands) + 1) * tau) * fw;
        } else {
            const std::int64_t turnLength = (static_cast<std::int64_t>(numBands) + 1) * spacing + 1;
            offset = static_cast<float>(turnLength) * tau;
        }
        break;
    case Along::cone:
        offset = static_cast<float>(layouts::rowSpan(numBands, spacing)) * tau;
        break;
    case Along::fixed:
        break;
    }
    switch (place) {
    case Place::leading:
        return offset - fw;
    case Place::main:
        return offset + fi;
    case Place::trailing:
        return offset + fi + fw;
    }
    return offset + fi;
}

// A radius shrunk linearly with the time fraction, through the kit's mapping
// as the layouts define it; past the end the radius turns negative.
float shrunk(float radius, float tau, float shrinkEnd) {
    if (shrinkEnd == 0.0f) {
        return radius;
    }
    return radius - ofMap(tau, 0.0f, shrinkEnd, 0.0f, radius);
}

void addTubeBand(fftShapes& shapes, const TubeForm& form, int i, float spike, int z) {
    const int spacing = shapes.meshSpacingWidth;
    const float radius = shapes.spinRadius;
    const float tau = shapes.timeFraction;

    const float a = layouts::rowAngle(z, shapes.maxMeshLength, shapes.spinSpeed);
    const float outer =
        shrunk((radius * shapes.radToSpike) * (shapes.spikeScaleFactor * spike) + (radius + radius),
               tau, form.shrinkEnd);
    const float inner =
        shrunk((radius + radius) - static_cast<float>(shapes.thickness.get()), tau, form.shrinkEnd);

    const float sinA = sinf(a);
    const float cosA = cosf(a);
    const float yo = outer * sinA;
    const float zo = outer * cosA;
    const float yi = inner * sinA;
    const float zi = inner * cosA;

    const ofFloatColor white = layouts::edgeColor(255.0f, 255.0f, 255.0f);
    ofMesh& mesh = shapes.mesh;

    // The band count is read at each use; it cannot change within a row.
    if (layouts::isFirstBandWithEdge(i, spike)) {
        const int n = shapes.analyzer.getNumFFTbins();
        mesh.addVertex(ofVec3f(axisX(form.along, Place::leading, i, n, spacing, tau), yi, zi));
        mesh.addColor(white);
        mesh.addVertex(ofVec3f(axisX(form.along, Place::leading, i, n, spacing, tau), yo, zo));
        mesh.addColor(white);
    }

    mesh.addVertex(ofVec3f(
        axisX(form.along, Place::main, i, shapes.analyzer.getNumFFTbins(), spacing, tau), yo, zo));
    shapes.colorVertices(i);

    const int n = shapes.analyzer.getNumFFTbins();
    if (layouts::isLastBandWithEdge(i, n, spacing, spike)) {
        mesh.addVertex(ofVec3f(axisX(form.along, Place::trailing, i, n, spacing, tau), yo, zo));
        mesh.addColor(white);
        mesh.addVertex(ofVec3f(axisX(form.along, Place::trailing, i, n, spacing, tau), yi, zi));
        mesh.addColor(white);
    }
}

} // namespace

void fftShapes::makeCircular(int i, float spike, int z) {
    addTubeBand(*this, kCircular, i, spike, z);
}

void fftShapes::makeSpiral(int i, float spike, int z) {
    addTubeBand(*this, kSpiral, i, spike, z);
}

void fftShapes::makeCurvy(int i, float spike, int z) {
    addTubeBand(*this, kCurvy, i, spike, z);
}

void fftShapes::makeSpring(int i, float spike, int z) {
    addTubeBand(*this, kSpring, i, spike, z);
}

void fftShapes::makeSpire(int i, float spike, int z) {
    addTubeBand(*this, kSpire, i, spike, z);
}
