#pragma once

#include "rowsource/rowsource.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

class ForeignKeyTranslator;
class TempProgramFolder;

// A book made from the model book with a few hospitals, one of them referred
// to by a linkman, and a row source over them as the data module makes it:
// ordered by name, labelled fields, the engine's refusal to delete a referenced
// row rewritten into the system's sentence.
//
// Hospitals, in code order: 北京医院 (postal code "010010", money 1234.5, 500 beds),
// 朝阳医院 (no beds, no date), 人民医院 (referred to by the linkman 张三, spell
// "ZS"), 协和医院, 中山医院.
class HospitalBook
{
public:
    HospitalBook();
    ~HospitalBook();

    QSqlDatabase db() const { return m_db; }
    RowSource &hospitals() { return *m_hospitals; }
    RowSource &linkmans() { return *m_linkmans; }
    // The key of the hospital called `name`.
    static QString hospitalId(const QString &name);
    int hospitalCount() const;

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    QSqlDatabase m_db;
    std::unique_ptr<ForeignKeyTranslator> m_references;
    std::unique_ptr<RowSource> m_hospitals;
    std::unique_ptr<RowSource> m_linkmans;
};
