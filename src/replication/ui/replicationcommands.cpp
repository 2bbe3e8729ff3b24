/*
 * Carries out the main window's three replication commands for the open book. Two of them only
 * show a modal dialog that does its own work; CreateBookReplica asks for a file itself and has the
 * replication service build a full replica of the book there.
 */
#include "replicationcommands.h"

#include "datasynchronizeform.h"
#include "replication.h"
#include "zavorareplicaform.h"

#include "formhelpers.h"
#include "prompter.h"

#include "datamodule/copyrights.h"
#include "datamodule/zavoradata.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace ReplicationCommands {

void MakeOfficeReplica(QWidget *parent, const TZavoraData &data, const TZavoraGuarder &guarder)
{
    TZavoraReplicaForm form(data, guarder, parent);
    Prompter::instance().exec(&form);
}

bool CreateBookReplica(QWidget *parent, const TZavoraData &data)
{
    // Runs before the file dialog, so a refusal comes before the user chooses any file.
    CopyRights::requireWholeBook(data.connection(), data.guarder());
    // A name typed without a suffix gets the book's extension; a cancelled dialog gives an empty
    // name, which passes through unchanged and makes the function return false.
    const QString file = WithBookExtension(Prompter::instance().saveFileName(parent, u"创建副本"_s, QString(),
                                                                             u"Zavora file (*.%1)"_s.arg(data.BookFileExt())),
                                           data.BookFileExt());
    if (file.isEmpty())
        return false;
    Replication::ReplicaOptions options;
    options.description = u"Description"_s;
    options.replace = true; // the file dialog has asked
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is restored before rethrowing, so an error from createReplica reaches the
    // caller with the normal cursor back.
    try {
        Replication::createReplica(data.BookFileName(), file, options);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

void Synchronize(QWidget *parent, const TZavoraData &data)
{
    TDataSynchronizeForm form(data, parent);
    Prompter::instance().exec(&form);
}

} // namespace ReplicationCommands
