#include "customersactions.h"

EntityActions customersActions()
{
    return {};
}
