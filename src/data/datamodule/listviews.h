#pragma once

#include <QList>
#include <QString>

// The lists of the program as their windows show them: the list's name (as
// `zavora-admin export` takes it), the data module's row source and the
// window's default view (`SelectedFields`, field names separated by ";").
// The list windows and the export both read their default view from here.
struct ListView
{
    QString name;
    QString sourceName;
    QString selectedFields;
};

const QList<ListView> &listViews();
// The list of that name; nullptr when there is none.
const ListView *findListView(const QString &name);
