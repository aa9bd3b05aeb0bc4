# One interface target carries the compile settings every target of ours shares.
add_library(recplay_settings INTERFACE)
target_compile_features(recplay_settings INTERFACE cxx_std_20)
target_compile_options(recplay_settings INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor -Wpedantic)
target_compile_definitions(recplay_settings INTERFACE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
# Includes name their folder from the top ("format/recording.h"), so a reader
# sees where each header lives.
target_include_directories(recplay_settings INTERFACE ${CMAKE_CURRENT_LIST_DIR}/..)

option(RECPLAY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(RECPLAY_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(RECPLAY_SANITIZE OR RECPLAY_FUZZ)
  target_compile_options(recplay_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(recplay_settings INTERFACE -fsanitize=address,undefined)
endif()
if(RECPLAY_FUZZ)
  target_compile_options(recplay_settings INTERFACE -fsanitize=fuzzer-no-link)
endif()
