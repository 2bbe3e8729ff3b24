#pragma once

#include <QIcon>

// The images of the organisation trees: 0 the root, 1 a department, 2 an
// office, 3 a user; 16×16 in lists and trees.
QIcon treeImage(int index);
