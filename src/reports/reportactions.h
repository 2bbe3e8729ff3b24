#pragma once

#include "entityactions.h"

// The main window's report commands (the expense summaries and detail reports).
EntityActions reportActions();
