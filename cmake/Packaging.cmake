# Installation (cmake --install) and the Debian package (cpack -G DEB): the two
# programs, the desktop entry with its icon, the thumbnailer entry, a man page
# for each, and the browser player's files for rectool's web pages.
include(GNUInstallDirs)

install(TARGETS recplay rectool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# rectool's commands that need QtGui and FFmpeg; rectool runs it from here.
install(TARGETS rectool-media RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/recplay)
# The entry offers recplay under "Open with" for Windows programs; no default
# handler is set, so a file manager keeps running or opening them as before.
install(FILES ${CMAKE_SOURCE_DIR}/dist/recplay.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/recplay.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# File managers that follow the freedesktop thumbnailer entries (GNOME Files
# and others) show a player file's picture through rectool thumbnail; a
# program without a recording makes it fail and keeps its usual icon.
install(FILES ${CMAKE_SOURCE_DIR}/dist/recplay.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
# The browser player's files that rectool puts into the web pages it writes,
# once scripts/web has built them.
foreach(file recplay-player.js recplay-standalone.html recplay-site.js recplay-site.css)
  install(FILES ${CMAKE_SOURCE_DIR}/build/web/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/recplay OPTIONAL)
endforeach()
foreach(page recplay rectool)
  configure_file(${CMAKE_SOURCE_DIR}/dist/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_PACKAGE_NAME recplay)
set(CPACK_PACKAGE_VENDOR "recplay maintainers")
set(CPACK_PACKAGE_CONTACT "recplay maintainers <maintainers@recplay.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for self-playing screen recordings")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "recplay plays the screen recording appended to a self-playing player\n"
    "program, Windows ones included: the picture, the cursor, the caption and\n"
    "the sound, with the popup menu and the control window.\n"
    "rectool inspects recordings, extracts their frames and sound, writes new\n"
    "ones, draws contact sheets and exports them as MP4, WebM, MKV or GIF videos.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are read off the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A CJK font for the texts recordings draw in 宋体.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming")
include(CPack)
