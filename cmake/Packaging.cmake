# What an installed game carries beside its binary and data, and the Debian package made of it
# all by `cpack -G DEB` in a Release build (the README gives the whole recipe).

install(TARGETS kestrava-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES desktop/io.github.kestrava.Kestrava.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian's documents: the change log compressed without a time stamp, and the copyright.
set(KESTRAVA_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/changelog)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog
                OUTPUT_FILE ${KESTRAVA_CHANGELOG} COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${KESTRAVA_CHANGELOG} packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages, with this version in their footer, compressed as man reads them.
foreach(page kestrava.6 kestrava-analyze.6 kestrava-sim.6)
  configure_file(man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  execute_process(COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/man/${page}
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/man/${page}.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrava)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kestrava developers <kestrava@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bullet-hell boss fight that fires to your own music")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Pick one of your own tracks (MP3, FLAC, Ogg Vorbis, Opus or WAV): while the
boss fights, it plays and its spectrum, analysed every frame, decides when the
boss fires. Ten stages of rings, fans, streams and bursts, played with the
keyboard or a gamepad.
.
Also kestrava-analyze, which shows what a track will make the boss fire, and
kestrava-sim, which plays whole games without a window.]])
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/kestrava/kestrava)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_KESTRAVA_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStaging.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The libraries it links come from dpkg-shlibdeps; what it loads at run time does not: OpenGL
# for the window (EGL for the tools' off-screen one) and a font with Japanese in it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fonts-ipafont-gothic | fonts-japanese-gothic")
include(CPack)
