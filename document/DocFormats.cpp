/*
 * Passes type ids through to the program's format table and turns its writability answer into a
 * bool.
 */
#include "document/DocFormats.h"

#include "app/core/FormatTable.h"

std::string DocFormatDescription(int typeId) {
    return GetFormatDescription(typeId);
}

bool DocFormatWritable(int typeId) {
    return IsFormatWritable(typeId) != 0;
}
