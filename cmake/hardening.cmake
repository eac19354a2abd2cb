# Hardening of every program and library, as Debian builds its packages:
# fortified C library calls, a stack protector and clash protection,
# control-flow protection where the processor has it, and relocations
# read-only and bound at start (RELRO, BIND_NOW). The sanitizer and fuzz
# builds keep their own instrumentation instead of the fortified calls.
include(CheckCXXCompilerFlag)
if(NOT DOVRIN_SANITIZE AND NOT DOVRIN_FUZZ)
  # Fortified calls need the optimizer; a Debug build has none.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "have${flag}" have)
  check_cxx_compiler_flag(${flag} ${have})
  if(${have})
    add_compile_options(${flag})
  endif()
endforeach()
add_link_options(-Wl,-z,relro -Wl,-z,now)
# Programs are position independent, so the loader may place them anywhere.
include(CheckPIESupported)
check_pie_supported()
