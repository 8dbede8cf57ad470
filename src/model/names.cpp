/*
 * Reports an out-of-range control number on stderr, then aborts.
 */
#include "model/names.h"

#include <cstdio>
#include <cstdlib>

namespace model {

void noSuchNumber(std::string_view what, int number) {
    // The view may lack a terminating null, so its length is passed.
    std::fprintf(stderr, "pimlet: no %.*s numbered %d\n", static_cast<int>(what.size()),
                 what.data(), number);
    std::abort();
}

} // namespace model
