#pragma once

#include <QIcon>
#include <QString>

// The program's icons come from its own small icon theme, bundled as
// resources (see icons/CMakeLists.txt), never from the desktop's theme.

// Makes the bundled theme the application's icon theme; ZavoraApplication
// does this once at start.
void installZavoraIcons();

// The icon of that theme name ("document-open"); a null icon for a name the
// theme does not have.
QIcon zavoraIcon(const QString &name);
