#pragma once

#include "entityactions.h"

// The main window's commands that open this folder's windows.
EntityActions customersActions();
