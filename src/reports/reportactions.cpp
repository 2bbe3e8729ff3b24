#include "reportactions.h"

EntityActions reportActions()
{
    return {};
}
