#pragma once

#include "book/guid.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "tempprogramfolder.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <memory>

// A book made from the model book, logged in as the administrator under the
// head office "总公司", with a small organisation:
//
//   总公司 (root, office)
//     部门B (department)
//     办事处A (office)
//       部门A1, 部门A2 (departments)
//       办事处AA (office)
//         部门AA1 (department)
//
// Employees: 张三 (部门A1, position 1, born 1980-05-01, in service),
// 李四 (部门A1, no position, in service), 王五 (部门A1, position 1, left),
// 赵六 (部门B, position 1, female, in service).
class PersonnelBook
{
public:
    PersonnelBook();
    ~PersonnelBook();

    TZavoraData &data() { return *m_data; }
    QSqlDatabase db() const { return m_data->connection(); }

    static const Guid root, officeA, officeAA, departmentA1, departmentA2, departmentAA1, departmentB;
    static const Guid zhangSan, liSi, wangWu, zhaoLiu;

    // Runs a statement; throws when it fails.
    void exec(const QString &sql, const QVariantList &values = {}) const;
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    QStringList column(const QString &sql, const QVariantList &values = {}) const;
    int count(const QString &table, const QString &where = QString(), const QVariantList &values = {}) const;

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<TZavoraGuarder> m_guarder;
    std::unique_ptr<TZavoraData> m_data;
};
