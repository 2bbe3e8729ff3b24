#pragma once

#include "customsalereport.h"

#include <QStringList>

class TZavoraData;

// "联系人档案表": the record file of the current linkman of adsLinkmans, with
// its hobbies, children, publications and academies (as the linkman window
// holds them, unsaved changes included), on one A4 page.
class TLinkmanReport : public TCustomSaleReport
{
public:
    TLinkmanReport(TZavoraData &data, const QString &userName);

    // Hobbies fill three columns: 1 to 4 the first, 5 to 12 the second, the
    // rest the third (which, once reached, takes every hobby after).
    static QList<QStringList> hobbyColumns(const QStringList &hobbies);
    // Publications fill two columns: 1 to 4 the first, the rest the second.
    static QList<QStringList> publicationColumns(const QStringList &publications);

protected:
    void BeforePrint() override;

private:
    // `field` of every row of a detail list of the current linkman.
    QStringList detailTexts(RowSource &detail, const QString &field) const;
    void buildDetailBand();

    TZavoraData &m_data;
};
