#include "personnelactions.h"

EntityActions personnelActions()
{
    return {};
}
