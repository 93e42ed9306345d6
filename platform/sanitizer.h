#pragma once
// Whether this build runs under AddressSanitizer (GCC and clang tell it
// differently): ELVARIN_ADDRESS_SANITIZER is 1 or 0.
#if defined(__SANITIZE_ADDRESS__)
#define ELVARIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ELVARIN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ELVARIN_ADDRESS_SANITIZER
#define ELVARIN_ADDRESS_SANITIZER 0
#endif
