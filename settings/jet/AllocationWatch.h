#pragma once

namespace amb::settings::allocationwatch {

// The reader program's own view of its memory limit. Every allocation the
// limit refuses is noted (malloc, calloc and realloc are this program's
// own, handing the work to the C library's); a reader that then dies as
// libmdb, GLib and Qt die without memory (an abort, a bad access) ends
// instead with jetstream::ReaderExit::OutOfMemory, so that the import knows
// the limit ended it. A reader that gets by without the memory it was
// refused goes on as before.
//
// In a build with AddressSanitizer the sanitizer's allocator is the
// program's, and nothing is noted: a reader it ends has failed.
void install();

} // namespace amb::settings::allocationwatch
