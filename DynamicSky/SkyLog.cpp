/*
 * Hands out one sky problem log, made on first use and shared afterward.
 */
#include "DynamicSky/SkyLog.h"

ProblemLog& GetSkyLog()
{
    static ProblemLog log("sky");
    return log;
}
