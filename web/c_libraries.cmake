# The C libraries the recording library links on the desktop, compiled to
# WebAssembly for the page from the sources scripts/install-deps.sh fetched
# (Debian's, at the desktop's versions), under the names the desktop's
# find_package gives them, so format/ links them the same way. Only their
# decoding halves: the page writes nothing.
set(RECPLAY_WASM_SOURCES /usr/local/src/recplay-wasm CACHE PATH
    "the sources of zlib, libdeflate and libjpeg-turbo that scripts/install-deps.sh fetched")
foreach(library zlib libdeflate libjpeg-turbo)
  set(stamp ${RECPLAY_WASM_SOURCES}/${library}/.version)
  if(NOT EXISTS ${stamp})
    message(FATAL_ERROR "no sources of ${library} in ${RECPLAY_WASM_SOURCES}: run scripts/install-deps.sh")
  endif()
  # A new version fetched configures the build again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${stamp})
endforeach()

# zlib's inflate.
set(ZLIB_SOURCE ${RECPLAY_WASM_SOURCES}/zlib)
add_library(zlib_wasm STATIC ${ZLIB_SOURCE}/adler32.c ${ZLIB_SOURCE}/crc32.c ${ZLIB_SOURCE}/inffast.c
            ${ZLIB_SOURCE}/inflate.c ${ZLIB_SOURCE}/inftrees.c ${ZLIB_SOURCE}/zutil.c)
target_include_directories(zlib_wasm SYSTEM PUBLIC ${ZLIB_SOURCE})
add_library(ZLIB::ZLIB ALIAS zlib_wasm)

# libdeflate's portable part (its x86 and ARM folders do not apply).
set(DEFLATE_SOURCE ${RECPLAY_WASM_SOURCES}/libdeflate)
file(GLOB DEFLATE_SOURCES CONFIGURE_DEPENDS ${DEFLATE_SOURCE}/lib/*.c)
add_library(deflate_wasm STATIC ${DEFLATE_SOURCES})
target_include_directories(deflate_wasm SYSTEM PUBLIC ${DEFLATE_SOURCE})
add_library(PkgConfig::DEFLATE ALIAS deflate_wasm)

# libjpeg-turbo by its own build, which writes its configuration headers. It has
# no WebAssembly SIMD code of its own; the compiler vectorises what it can.
# Compiled for size: as fast as at -O3 on our pictures, 11 KB less compressed.
include(ExternalProject)
set(JPEG_SOURCE ${RECPLAY_WASM_SOURCES}/libjpeg-turbo)
set(JPEG_BUILD ${CMAKE_CURRENT_BINARY_DIR}/libjpeg-turbo)
set(JPEG_LIBRARY ${JPEG_BUILD}/libjpeg.a)
ExternalProject_Add(libjpeg_turbo_wasm
  SOURCE_DIR ${JPEG_SOURCE}
  BINARY_DIR ${JPEG_BUILD}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
             "-DCMAKE_C_FLAGS=-msimd128 -mbulk-memory" "-DCMAKE_C_FLAGS_RELEASE=-Os -DNDEBUG"
             -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
             # emscripten measures types by running a program in node, which
             # this emscripten's runtime no longer does: the sizes of wasm32.
             -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 --no-warn-unused-cli
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target jpeg-static
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE  # its own build sees whether anything changed
  BUILD_BYPRODUCTS ${JPEG_LIBRARY})
file(MAKE_DIRECTORY ${JPEG_BUILD})  # an imported target's include folders must exist
add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
set_target_properties(JPEG::JPEG PROPERTIES IMPORTED_LOCATION ${JPEG_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES "${JPEG_SOURCE};${JPEG_BUILD}")
add_dependencies(JPEG::JPEG libjpeg_turbo_wasm)
