#pragma once
// The picture stamps' artwork: our own simple vector pictures, each drawn
// on a 100 x 100 box in one colour, for the standard set (6) and the
// wedding set (16).
#include "display/VectorDrawing.h"

#include <QStringList>

namespace markup::StampPictures {

constexpr double NATURAL_SIZE = 100;

const QStringList &standardStamps();
const QStringList &brideStamps();
const QStringList &standardStampDescriptions();
const QStringList &brideStampDescriptions();

// Draws picture `id` of the set (0 standard, any other value the wedding
// set) in the colour; false and nothing drawn for an id outside the set.
bool draw(VectorDrawing &g, int set, int id, uint32_t color, double alpha);

} // namespace markup::StampPictures
