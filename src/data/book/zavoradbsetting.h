#pragma once

#include "book/guid.h"

#include <QSqlDatabase>
#include <QString>

// Questions about the settings of a book.
class TZavoraDBSetting
{
public:
    // The head office, which every book belongs to until set otherwise.
    static inline const Guid HeadOfficeID = *Guid::fromString(u"{56876C91-041F-11D4-8DC9-FB823E97A00A}");

    // The book's own department ("System"/"Common"/"DepartmentID"). Throws when
    // the stored text is not a GUID.
    static Guid ReadBookDepartmentID(const QSqlDatabase &book);
    // That department's name; empty when it is not in Departments.
    static QString ReadBookDepartmentName(const QSqlDatabase &book);
};
