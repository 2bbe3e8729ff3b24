#pragma once

#include <QIcon>

// The images of the organisation trees: 0 the root, 1 a department, 2 an
// office, 3 a user. The style's standard icons serve until the program has its own.
QIcon treeImage(int index);
