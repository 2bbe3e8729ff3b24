#pragma once

// Inactive: closed. Browse: open, the cursor moves. Edit: the current row is
// being changed. Insert: the current row is new and not yet posted.
enum class RowSourceState { Inactive, Browse, Edit, Insert };
