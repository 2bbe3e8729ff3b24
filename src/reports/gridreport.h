#pragma once

#include "reportdefinition.h"

#include <QList>
#include <QString>

class QAbstractItemModel;
class QHeaderView;
class QTableView;
class QWidget;

// Printing any list as its grid shows it: a report made at run time from the
// grid's model with the visible columns, in their order on screen and in
// proportion to their widths there.

// A column of the grid: the model's column and its width on screen (pixels).
struct GridReportColumn
{
    int modelColumn = 0;
    int width = 0;
};

// What the grid shows besides its cells.
struct GridReportStyle
{
    bool columnLines = true;
    bool rowLines = true;
    bool titles = true;
    // The grid's font size; printed text is always in the report font.
    double pointSize = 9;
};

// Fills `report` from the model: a title band showing the report's title
// ("{TITLE}", centred, 16 pt bold), a column-header band with each column's
// header text aligned like the grid's titles, and a detail band printing each
// row's display texts aligned like the field (numbers and money right). Each
// column takes its screen width's share of the band, less a small margin on
// either side; with column lines, a line stands between columns. With no
// columns the report has the title only.
void BuildGridReport(ReportDefinition &report, QAbstractItemModel *model,
                     const QList<GridReportColumn> &columns, const GridReportStyle &style = {});

// The visible columns of a header in screen order, with their widths.
QList<GridReportColumn> visibleGridColumns(const QHeaderView *header);

// The print handler of list windows: a landscape report of the view's model,
// titled `caption` + "一览表", previewed (returning when the preview closes) or
// printed through the print dialog. A window installs it as its print action.
enum class GridPrintMode { Preview, Print };
void printGridReport(QTableView *view, const QString &caption, QWidget *parent,
                     GridPrintMode mode = GridPrintMode::Preview);
// The report printGridReport shows, for callers that want it without a window.
ReportDefinition gridReportOf(QTableView *view, const QString &caption);
