/*
 * Maps a result code to its fixed English text by direct indexing into one constant table, with a
 * range check in front.
 */
#include "ResultCodes.h"

namespace {
// The position is the code, so the order must follow ResultCode: entry 12 belongs to
// kNoSubGridsInLimits. A new code needs its text at the end and a higher kLastMessageCode; a text
// too many does not compile, but one too few leaves a null entry. Each text ends in a newline,
// which counts towards the 100 characters a MessageTable row can hold.
const char* const kMessages[kLastMessageCode + 1] = {
    "The new grid file was successfully extracted.\n",
    "The specified grid file could not be opened for reading.\n",
    "The specified grid filetype is not supported.\n",
    "The specified grid file is corrupt.\n",
    "The specified grid file contains errors.\n",
    "The file position could not be set in the specified ASCII file.\n",
    "The file position could not be set in the specified Binary file.\n",
    "The grid shifts could not be read from the specified ASCII file.\n",
    "The grid shifts could not be read from the specified Binary file.\n",
    "The output grid file could not be opened for writing.\n",
    "The output grid filetype is not supported.\n",
    "The input and output file names can not be the same.\n",
    "No sub grids were found within the specified extraction limits.\n",
    "Please enter a northern latitude limit that is north of the southern latitude limit.\n",
    "Please enter a western longitude limit that is west of the eastern longitude limit.\n",
    "The output grid file could not be written completely.\n",
    "The grid file name is too long: at most 600 characters are supported.\n",
    "The output path is not a regular file: devices, pipes and folders are refused.\n",
    "A shift value is not finite or does not fit the ten columns of an ASCII grid.\n",
    "The specified grid file names a sub-grid NULL or NONE: those names are reserved.\n",
    "The new grid's header angles would not read back: they miss their node lines in its unit.\n",
    "An earlier file of the new name is write-protected: it was not replaced.\n",
    "The output file is in use by another program and could not be replaced.\n",
    "The output path is longer than the system allows.\n",
    "The grid file changed while it was being read: rewritten, replaced or cut.\n",
    "The extraction was cancelled.\n",
};
} // namespace

const char* resultMessage(int code) {
    // Negative codes have no text, so kObsoleteFormat gives nullptr although it counts as success.
    // Callers must test for that before printing.
    if (code < 0 || code > kLastMessageCode)
        return nullptr;
    return kMessages[code];
}
