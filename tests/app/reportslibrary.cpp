// A stand-in for the outside report library: counts its calls and creates
// plain windows as report views.
#include <QApplication>
#include <QWidget>

namespace {
int initialised = 0;
int finalised = 0;
QByteArray lastBookPath;
} // namespace

extern "C" {

Q_DECL_EXPORT void InitializeDLL(QApplication *, const char *bookPath)
{
    ++initialised;
    lastBookPath = bookPath;
}

Q_DECL_EXPORT QWidget *CreateReportViewForm(qint32 itemId)
{
    auto *view = new QWidget;
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setObjectName(QStringLiteral("report%1").arg(itemId));
    return view;
}

Q_DECL_EXPORT void FinalizeDLL()
{
    ++finalised;
}

// For the test: 0 initialisations, 1 finalisations.
Q_DECL_EXPORT int ReportsProbe(int which)
{
    return which == 0 ? initialised : finalised;
}

Q_DECL_EXPORT const char *ReportsBookPath()
{
    return lastBookPath.constData();
}
}
