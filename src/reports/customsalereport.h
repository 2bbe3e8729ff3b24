#pragma once

#include "reportdefinition.h"
#include "reportdocument.h"
#include "reportlayout.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class QWidget;
class RowSource;

// The base of every printed report: A4 portrait, 10 mm margins; a title band
// (printed once, on the first page) with "打印日期:" and the print date at the
// right, the company line `qrlCorporation` and the title `qrlTitle` centred; a
// page header with the product line `qrlProductTitle` "Tarsimo Zavora" at the
// right; a summary with the preparer line `qrlLister` at the right; a page
// footer with the page number `qrlPageNumber` centred after "页#". A report
// prints even when its data is empty.
//
// Derived reports add their column headers and sections to definition() and
// their row sources with addDataSet(). A report lives for one preview or print.
class TCustomSaleReport
{
public:
    // `book` gives the company line, `userName` the preparer.
    TCustomSaleReport(const QSqlDatabase &book, const QString &userName);
    virtual ~TCustomSaleReport();
    TCustomSaleReport(const TCustomSaleReport &) = delete;
    TCustomSaleReport &operator=(const TCustomSaleReport &) = delete;

    ReportDefinition &definition() { return m_definition; }
    const QString &title() const { return m_definition.title; }
    void setTitle(const QString &title) { m_definition.title = title; }
    // Turns the page; the base's lines follow the new width.
    void setOrientation(QPageLayout::Orientation orientation);
    // The text before the page number ("页#"; the visit details print "页 ").
    void setPageNumberPrefix(const QString &prefix);

    // A row source the report reads: opened before printing when it is
    // closed, and closed again afterwards (a row source that was already open,
    // e.g. a list window's, stays open).
    void addDataSet(RowSource *source);

    // The name of the book's company record (blank when there is none).
    static QString companyName(const QSqlDatabase &book);

    // BeforePrint, the layout, AfterPrint (also when the layout fails).
    ReportDocument prepare(const QDate &printDate = QDate::currentDate());
    // BeforePrint and a layout to be run a piece at a time; AfterPrint when it
    // is done or dropped. The report must outlive it.
    std::unique_ptr<ReportLayoutJob> startLayout(const QDate &printDate = QDate::currentDate());
    // Shows the preview modally, its first page as soon as it is laid out and
    // the rest laid out while it is open; returns when it closes.
    void Preview(QWidget *parent = nullptr);
    // Prints through the print dialog, laying the report out page by page as it prints; false
    // when cancelled.
    bool Print(QWidget *parent = nullptr);

protected:
    // Every time the report is prepared: the company and preparer lines, the
    // data sets opened. Derived reports call the base first.
    virtual void BeforePrint();
    // After the layout: the data sets the report opened are closed again.
    virtual void AfterPrint();

private:
    void placeBaseItems();

    ReportDefinition m_definition;
    QSqlDatabase m_book;
    QString m_userName;
    QString m_pageNumberPrefix;
    QList<QPointer<RowSource>> m_dataSets;
    QList<QPointer<RowSource>> m_opened;
};
