# Debian's hardening flags, on by default: every program links code that reads
# files other people made (the SVG worker most of all). They are added after
# the caller's own CFLAGS/CXXFLAGS/LDFLAGS, never in place of them, and a
# protection the caller already chose is not given twice. The sanitizer build
# goes without them: AddressSanitizer replaces the fortified functions itself.
include(CheckPIESupported)

if(NOT ELVARIN_HARDENING OR ELVARIN_SANITIZE)
  return()
endif()

check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(caller_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
if(NOT caller_flags MATCHES "-fstack-protector")
  add_compile_options(-fstack-protector-strong)
endif()
# The fortified functions need the optimiser; a Debug build would only warn.
if(NOT caller_flags MATCHES "_FORTIFY_SOURCE")
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
unset(caller_flags)
