/*
 * Sets up the application object: its names and version, the bundled icon theme, Chinese as the
 * default locale, and Qt's own Chinese translations when they can be loaded. notify() turns any
 * std::exception thrown out of event delivery into an error box instead of ending the program.
 */
#include "zavoraapplication.h"

#include "book/errors.h"
#include "prompter.h"
#include "zavoraicons.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

ZavoraApplication::ZavoraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Tarsimo"));
    setApplicationName(ApplicationTitle());
    setApplicationVersion(QStringLiteral(ZAVORA_VERSION));

    installZavoraIcons();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *translator = new QTranslator(this);
    // If Qt's translation file is missing, the translator is simply not installed and Qt's texts
    // stay untranslated.
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool ZavoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showError(error);
    }
    // Reached only after an exception; false reports the event as not handled.
    return false;
}

void ZavoraApplication::showError(const std::exception &error)
{
    // activeWindow() may be null when no window of the program has focus.
    Prompter::instance().error(activeWindow(), ApplicationTitle(), errorMessage(error));
}
