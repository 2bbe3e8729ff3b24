#pragma once

#include <Qt>

class Field;

// How a field's cells are aligned in grids: the field's own alignment
// (numbers and money right unless set otherwise), centred vertically.
Qt::Alignment fieldAlignment(const Field &field);
// True for the types exported as numbers.
bool isNumericField(const Field &field);
