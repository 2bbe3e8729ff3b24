#pragma once

class QWidget;
class TZavoraData;
class TZavoraGuarder;

// The main window's replication commands, for a book that is open.
namespace ReplicationCommands {

// "创建办事处数据库(&M)...": the office database window.
void MakeOfficeReplica(QWidget *parent, const TZavoraData &data, const TZavoraGuarder &guarder);
// "创建副本(&R)...": asks for a file and makes a full replica of the book there; true
// when it was made, false when the user cancelled. Errors propagate.
bool CreateBookReplica(QWidget *parent, const TZavoraData &data);
// "资料更新(&S)...": the synchronisation window.
void Synchronize(QWidget *parent, const TZavoraData &data);

} // namespace ReplicationCommands
