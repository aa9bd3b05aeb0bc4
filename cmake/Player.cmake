# The player's windows: views and controllers of the playback core, on Qt
# Widgets. app/ holds the player window (and the progress window), control/ the
# control window, forms/ their designed layouts.
find_package(Qt6 REQUIRED COMPONENTS Widgets LinguistTools)
set(PLAYER_SOURCES)
foreach(dir app control)
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(APPEND PLAYER_SOURCES ${found})
endforeach()
list(FILTER PLAYER_SOURCES EXCLUDE REGEX "/app/main\\.cpp$")
add_library(recplayer STATIC ${PLAYER_SOURCES})
set_target_properties(recplayer PROPERTIES AUTOMOC ON AUTOUIC ON AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/forms)
# The window classes derive from the forms' generated classes, so their users
# see the generated headers too.
target_include_directories(recplayer PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/recplayer_autogen/include)
target_link_libraries(recplayer PUBLIC recplayer_core recdrawing recformat recplatform recplatform_ui Qt6::Widgets)
# The keys and their commands, the browser player's too (app/key_map).
qt_add_resources(recplayer keys PREFIX /keys BASE ${CMAKE_SOURCE_DIR}/player FILES ${CMAKE_SOURCE_DIR}/player/keys.json)

add_executable(recplay ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_compile_definitions(recplayer PRIVATE RECPLAY_VERSION="${PROJECT_VERSION}")
target_link_libraries(recplay PRIVATE recplayer)
set_target_properties(recplay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app)

# Our own texts in the desktop's language: translations/*.ts compiled into .qm
# files embedded at :/i18n, so the installed program needs no other file. The
# texts are all in app/own_texts.cpp; `--target update_translations` brings
# the .ts files up to date with it.
qt_add_translations(recplayer
  TS_FILES ${CMAKE_SOURCE_DIR}/translations/recplay_zh_CN.ts
  SOURCES ${CMAKE_SOURCE_DIR}/app/own_texts.cpp
  LUPDATE_OPTIONS -locations none
  RESOURCE_PREFIX /i18n)
