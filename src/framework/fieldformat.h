#pragma once

#include <Qt>

class Field;

// How a field's cells are aligned in grids, prints and exports: numbers and
// money to the right, everything else to the left. One place, so that it can
// follow the field once fields carry an alignment of their own.
Qt::Alignment fieldAlignment(const Field &field);
// True for the types shown and exported as numbers.
bool isNumericField(const Field &field);
