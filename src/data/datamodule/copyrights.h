#pragma once

#include "book/guid.h"

#include <QSqlDatabase>

class TZavoraGuarder;

// Who may copy what out of the open book. A copy of the whole book (a backup,
// a full replica) carries every unit's records and every user's password
// hash, so it needs a login whose scope covers the book's own unit: the
// administrator, or a user of that unit or above it (the head office in head
// office's book, the office in an office database). An office database of a
// unit needs a login whose scope covers that unit. The windows and
// zavora-admin ask the same functions; each throws ZavoraError with a Chinese
// message when the login may not.
namespace CopyRights {

void requireWholeBook(const QSqlDatabase &book, const TZavoraGuarder &login);
void requireUnit(const QSqlDatabase &book, const TZavoraGuarder &login, const Guid &unit);

} // namespace CopyRights
