# Shared compile settings for every target of the project.
add_library(tarno_options INTERFACE)
target_compile_options(tarno_options INTERFACE -Wall -Wextra -Wpedantic)
if(TARNO_WERROR)
  target_compile_options(tarno_options INTERFACE -Werror)
endif()
target_compile_definitions(tarno_options INTERFACE
  QT_USE_QSTRINGBUILDER
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS)
if(TARNO_SANITIZE)
  target_compile_options(tarno_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tarno_options INTERFACE -fsanitize=address,undefined)
endif()
if(TARNO_FUZZ)
  # Coverage for libFuzzer in every object; only the fuzz programs link its runtime.
  target_compile_options(tarno_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
