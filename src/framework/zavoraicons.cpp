#include "zavoraicons.h"

void installZavoraIcons()
{
    // The resources live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(zavoraicons);
    QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
    QIcon::setThemeName(QStringLiteral("zavora"));
}

QIcon zavoraIcon(const QString &name)
{
    return QIcon::fromTheme(name);
}
