#include "activityactions.h"

EntityActions activityActions()
{
    return {};
}
