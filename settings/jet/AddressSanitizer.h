#pragma once

// AMB_ADDRESS_SANITIZER is defined in a build with AddressSanitizer, whose
// allocator and limits the reader program then lives with.
#if defined(__SANITIZE_ADDRESS__)
#define AMB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMB_ADDRESS_SANITIZER 1
#endif
#endif
