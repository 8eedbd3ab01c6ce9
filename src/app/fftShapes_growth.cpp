// Growth of the mesh, one row per built frame: the frame update, the row of
// vertices in the selected layout, the triangles that join it to the row
// before, and the colour of each band's vertex.

#include "fftShapes.h"

#include "ofAppState.h"
#include "ofLog.h"
#include "ofMath.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
// 2 pi as the single-precision constant the mappings use, and as the double
// by which the time fraction is divided again; the two differ in the last
// bits, which is why the time fraction is not exactly z / M.
constexpr float kTwoPiFloat = 6.2831855f;
constexpr double kTwoPiDouble = 6.283185307179586;

const char* shapeName(int type) {
    switch (type) {
    case SHAPE_DISC:
        return "Disc";
    case SHAPE_SPRING:
        return "Spring";
    case SHAPE_PLANE:
        return "Plane";
    case SHAPE_CIRCULAR:
        return "Circular";
    case SHAPE_SPIRAL:
        return "Spiral";
    case SHAPE_CURVY:
        return "Curvy";
    case SHAPE_SPIRE:
        return "Spire";
    case SHAPE_WAVY_DISC:
        return "Wavy Disc";
    default:
        return "Staff";
    }
}
} // namespace

void fftShapes::update() {
    setShapeTypeString();

    analyzer.setNumFFTBins(numBins);
    if (lastNumFFTBins != analyzer.getNumFFTbins()) {
        clearMesh();
    }
    lastNumFFTBins = analyzer.getNumFFTbins();

    analyzer.update();

    analyzer.setFFTpercentage(percentageOfFFT);
    analyzer.setHistorySize(historyLength);
    analyzer.setNormalize(normalizeOverHistory);
    analyzer.setVolumeRange(maxVolume);

    const float toUnit = 1.0f / 255.0f;
    const ofColor_<unsigned char>& peak = peakColor.get();
    peakFloatColor = ofColor_<float>(peak.r * toUnit, peak.g * toUnit, peak.b * toUnit, 1.0f);

    buildMainShape();
}

void fftShapes::setShapeTypeString() {
    if (shapeType != lastShapeType) {
        clearMesh();
    }
    lastShapeType = shapeType;
    shapeTypeName = std::string(shapeName(shapeType));
}

void fftShapes::reset() {
    clearMesh();
}

void fftShapes::clearMesh() {
    rowCount = 0;
    mesh.clear();
    timeFraction = 0.0f;
    rowTrack = RowTrack();
}

void fftShapes::buildMainShape() {
    if (pauseMesh) {
        return;
    }
    // A skip below 1 can only come from a settings file; it would divide by
    // zero, so it passes every frame, as 1 does.
    int frameSkip = sampleFrameSkip;
    if (frameSkip < 1) {
        if (reportedFrameSkip != frameSkip) {
            reportedFrameSkip = frameSkip;
            ofLogWarning("fftShapes") << "\"Sample frame skip\" " << frameSkip
                                      << " is below 1; a row may be added on every frame";
        }
        frameSkip = 1;
    } else {
        reportedFrameSkip = frameSkip;
    }
    if (ofGetFrameNum() % frameSkip != 0) {
        return;
    }
    if (!(analyzer.getUnScaledLoudestValue() > 1.0f)) {
        return;
    }

    const bool normalized = analyzer.getNormalized();
    if (normalized) {
        maxVolume = 1;
    }

    const int spacing = spaceBetweenTimePoints;
    const int z = static_cast<int>((static_cast<std::int64_t>(rowCount) - 1) * spacing);
    const int meshLength = maxMeshLength;
    const int width = meshSpacingWidth;
    const std::vector<float> spectrum = analyzer.getSpectrum();
    // The bands that exist: the spectrum can be shorter than the band count
    // only if the analyser never updated with that count.
    std::int64_t bands = analyzer.getNumFFTbins();
    if (bands > static_cast<std::int64_t>(spectrum.size())) {
        bands = static_cast<std::int64_t>(spectrum.size());
    }

    beginRow();
    // A width below 1 gives n * W <= 0 and so no band at all; a depth step
    // below 1 adds no vertex either. Both can only come from a settings file.
    std::int64_t end = spacing >= 1 && width >= 1 ? bands * width : 0;
    // Band positions are ints for the layouts: with a huge width the bands
    // whose position would not fit are left out rather than wrapped around.
    const std::int64_t firstUnrepresentable = std::int64_t(INT_MAX) + 1;
    if (end > firstUnrepresentable) {
        end = firstUnrepresentable;
    }
    for (std::int64_t position = 0; position < end; position += width) {
        const int i = static_cast<int>(position);
        const float v = spectrum[static_cast<std::size_t>(position / width)];

        float spike;
        if (normalized) {
            spike = static_cast<float>(maxSpikeSize.get()) * v;
        } else {
            spike = static_cast<float>(maxSpikeSize.get()) *
                    ofMap(v, 0.0f, static_cast<float>(maxVolume.get()), 0.0f, 1.0f);
        }

        // A length below 1 has no meaningful fraction; 0 keeps the layouts
        // finite and spares the console one mapping warning per band.
        if (meshLength >= 1) {
            timeFraction =
                static_cast<float>(ofMap(static_cast<float>(z), 0.0f,
                                         static_cast<float>(meshLength), 0.0f, kTwoPiFloat) /
                                   kTwoPiDouble);
        } else {
            timeFraction = 0.0f;
        }

        switch (shapeType.get()) {
        case SHAPE_DISC:
            makeDisc(i, spike, z);
            break;
        case SHAPE_SPRING:
            makeSpring(i, spike, z);
            break;
        case SHAPE_PLANE:
            makePlane(i, spike, z);
            break;
        case SHAPE_CIRCULAR:
            makeCircular(i, spike, z);
            break;
        case SHAPE_SPIRAL:
            makeSpiral(i, spike, z);
            break;
        case SHAPE_CURVY:
            makeCurvy(i, spike, z);
            break;
        case SHAPE_SPIRE:
            makeSpire(i, spike, z);
            break;
        case SHAPE_WAVY_DISC:
            makeWavyDisc(i, spike, z);
            break;
        case SHAPE_STAFF: {
            const float angle = ofMap(static_cast<float>(i), 0.0f,
                                      static_cast<float>(numBins.get()), 0.0f, kTwoPiFloat);
            const float radius = spinRadius;
            mesh.addVertex(
                ofVec3f(sinf(angle) * radius, radius * cosf(angle), static_cast<float>(z)));
            colorVertices(i);
            break;
        }
        default:
            break;
        }
    }
    endRow();

    connectIndices();

    rowTrack.previousStart = rowTrack.newStart;
    rowTrack.previousLength = rowTrack.newLength;
    rowTrack.hasPrevious = true;

    // A length below 1 can only come from a settings file; it would divide
    // by zero, so it wraps after every row, as 1 does.
    int wrapLength = meshLength;
    if (wrapLength < 1) {
        if (reportedMeshLength != wrapLength) {
            reportedMeshLength = wrapLength;
            ofLogWarning("fftShapes") << "\"Max Mesh Length\" " << wrapLength
                                      << " is below 1; the mesh is cleared after every row";
        }
        wrapLength = 1;
    } else {
        reportedMeshLength = wrapLength;
    }
    rowCount = (rowCount + 1) % wrapLength;
    if (rowCount == 0) {
        clearMesh();
    }
}

void fftShapes::beginRow() {
    const std::size_t vertexCount = mesh.getNumVertices();
    if (vertexCount == 0) {
        // The mesh was emptied, by us or by anyone else.
        rowTrack = RowTrack();
    } else if (!rowTrack.hasPrevious ||
               rowTrack.previousStart + rowTrack.previousLength != vertexCount) {
        // Vertices came from elsewhere: what the track says no longer holds.
        rowTrack.hasPrevious = false;
        rowTrack.allFullLength = false;
    }
    rowTrack.newStart = vertexCount;
}

void fftShapes::endRow() {
    rowTrack.newLength = mesh.getNumVertices() - rowTrack.newStart;
    const std::size_t fullLength = static_cast<std::size_t>(analyzer.getNumFFTbins()) + 4;
    if (analyzer.getNumFFTbins() < 0 || rowTrack.newLength != fullLength) {
        rowTrack.allFullLength = false;
    }
}

// Joining rule. The joins name vertices by row number times L = n + 4. That
// holds only while every row since the last clear has exactly L vertices,
// and then the rows are joined by those formulas, by the row counter, also
// when a lowered "Max Mesh Length" makes the counter name older rows (they
// exist, since the counter never runs ahead of the rows). Once any row since
// the clear had another length (an edge pair left out for a zero spike, a
// ring of n, an empty row), row numbers no longer locate rows: then the row
// just added is joined, with the same pattern, to the row physically before
// it, and only when both hold the same number of vertices, at least two;
// rows of unequal length stay unjoined. Either way every index names an
// existing vertex.
void fftShapes::connectIndices() {
    const std::int64_t c = rowCount;
    if (c <= 0) {
        return;
    }

    std::int64_t length = static_cast<std::int64_t>(analyzer.getNumFFTbins()) + 4;
    std::int64_t e = (c - 1) * length;
    std::int64_t g = c * length;
    const auto vertexCount = static_cast<std::int64_t>(mesh.getNumVertices());
    const bool byRowNumber = rowTrack.allFullLength && g + length <= vertexCount;
    if (!byRowNumber) {
        if (!rowTrack.hasPrevious || rowTrack.previousLength != rowTrack.newLength) {
            return;
        }
        length = static_cast<std::int64_t>(rowTrack.newLength);
        e = static_cast<std::int64_t>(rowTrack.previousStart);
        g = static_cast<std::int64_t>(rowTrack.newStart);
    }
    if (length < 2) {
        return;
    }

    auto triangle = [this](std::int64_t a, std::int64_t b, std::int64_t d) {
        mesh.addIndex(static_cast<std::uint32_t>(a));
        mesh.addIndex(static_cast<std::uint32_t>(b));
        mesh.addIndex(static_cast<std::uint32_t>(d));
    };
    if (c >= 2) {
        triangle(e, e + 1, g);
        triangle(g, e + 1, g + 1);
        triangle(e, e + length - 1, g);
        triangle(e + length - 1, g + length - 1, g);
    }
    for (std::int64_t k = 0; k <= length - 2; ++k) {
        triangle(e + k, e + k + 1, g + k);
        triangle(e + k + 1, g + k + 1, g + k);
    }
}

void fftShapes::colorVertices(int i) {
    const int width = meshSpacingWidth;
    // Only the band loop calls this, where the width is at least 1.
    const int band = width >= 1 ? i / width : i;
    if (static_cast<float>(band) == analyzer.getLoudBand()) {
        mesh.addColor(peakFloatColor);
        return;
    }

    // The band values as getSpectrum() would copy them, read in place: one
    // copy per vertex of every row adds up to thousands of allocations a
    // second for nothing.
    const std::vector<float>& spectrum = analyzer.spectrum;
    const float v = band >= 0 && static_cast<std::size_t>(band) < spectrum.size()
                        ? spectrum[static_cast<std::size_t>(band)]
                        : 0.0f;
    const float top = static_cast<float>(maxVolume.get());
    const ofColor_<unsigned char>& quiet = quietColor.get();
    const ofColor_<unsigned char>& loud = loudColor.get();
    const float r = ofMap(v, 0.0f, top, quiet.r, loud.r);
    const float g = ofMap(v, 0.0f, top, quiet.g, loud.g);
    const float b = ofMap(v, 0.0f, top, quiet.b, loud.b);
    // The 8-bit colour keeps only the low 8 bits of each truncated channel:
    // a band above "Max Volume" wraps around instead of saturating.
    const ofColor_<unsigned char> color(r, g, b, ofColor_<unsigned char>::limit());
    mesh.addColor(ofColor_<float>(color));
}
