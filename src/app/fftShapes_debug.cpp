// The mesh builder's debug overlay.

#include "fftShapes.h"

void fftShapes::drawDebug() {}
