#include "core/fieldflow/strictnames.h"

#include <QtGlobal>

namespace kalvestra::fieldflow {

bool strictNames()
{
    // Read at each fault, not once: a test of the program's own handling lifts it for a while.
    return qEnvironmentVariableIsSet("KALVESTRA_STRICT_NAMES");
}

void endOnNameFault(const QString &window, const QString &fault)
{
    if (strictNames())
        qFatal("field flow of %s: %s", qPrintable(window), qPrintable(fault));
}

} // namespace kalvestra::fieldflow
