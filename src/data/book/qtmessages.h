#pragma once

// Qt's own messages, as the program's users meet them on stderr. Qt tells of
// its environment at start-up in English ("QStandardPaths: XDG_RUNTIME_DIR
// not set, defaulting to …") although it goes on as it should; those notes
// are dropped, every other message goes to Qt's own handler as before. Both
// programs install it before they make their application object.
namespace QtMessages {

void install();

} // namespace QtMessages
