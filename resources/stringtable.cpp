#include "resources/stringtable.h"

// The texts are shown exactly as they stand here, trailing blanks and spelling included: users and
// their notes know them by these words and codes.
static constexpr StringResource kStrings[] = {
    {1, "FCP001 error on lseek access of index file "},
    {2, "FCP002 error on lseek access of data file "},
    {3, "INF003 drive length exceeds program limit "},
    {5, "FCP005 error reopening data file"},
    {10, "FCP010 error reading the index file"},
    {11, "FCP011 error writing to data file"},
    {12, "FCP012 error on read of data file"},
    {13, "INF013 error parsing root directory"},
    {14, "FCP014 error on lseek"},
    {15, "INF015 memory allocte failed"},
    {16, "INF016 table reallocte failed"},
    {17, "INF017 fetch of directory count failed"},
    {20, "INF020 unsupported drive string length "},
    {21, "INF021 drive does not exist "},
    {32, "INF032 function not yet implemented"},
    {33, "INF033 error on directory change"},
    {34, "INF034 error on local memory allocate"},
    {35, "INF035 no entries to search - table empty "},
};

std::span<const StringResource> StringTable() { return kStrings; }
