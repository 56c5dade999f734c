/*
 * Defines the single process-wide tag_IRLIB instance, with its members at their defaults.
 */
#include "platform/thalix/IrLib.h"

tag_IRLIB dllVar;
