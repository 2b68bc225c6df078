# Installs lanyue and lanyue-cli as desktop software (menu entry, themed icon, AppStream entry, manual
# pages) and describes the Debian package that scripts/package builds with CPack.
# The program carries its pictures, sounds and skins inside itself; nothing else is read at run time.
include(GNUInstallDirs)

# The publisher's address; AppStream asks for a reverse-DNS id and an absolute screenshot address.
set(LANYUE_HOMEPAGE "https://github.com/lanyue/lanyue" CACHE STRING "Project home page")
set(LANYUE_APP_ID "io.github.lanyue.Lanyue" CACHE STRING "AppStream component id")
set(LANYUE_SCREENSHOT_URL "https://raw.githubusercontent.com/lanyue/lanyue/main/docs/screenshots/main.png"
    CACHE STRING "Address of the main window's screenshot")

set(LANYUE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(LANYUE_DATA_DIR ${PROJECT_BINARY_DIR}/data)

find_program(HELP2MAN_PROGRAM help2man REQUIRED)
find_program(GZIP_PROGRAM gzip REQUIRED)

# --- manual pages ------------------------------------------------------------------
# lanyue-cli's page comes from its own help texts, so it lists every subcommand the tool has.
add_custom_command(
  OUTPUT ${LANYUE_DATA_DIR}/lanyue-cli.1.gz
  COMMAND ${LANYUE_PACKAGING_DIR}/cli_man_page $<TARGET_FILE:lanyue-cli> ${PROJECT_VERSION}
          ${LANYUE_DATA_DIR}/lanyue-cli.1
  COMMAND ${GZIP_PROGRAM} -9nf ${LANYUE_DATA_DIR}/lanyue-cli.1
  DEPENDS lanyue-cli ${LANYUE_PACKAGING_DIR}/cli_man_page
  COMMENT "Writing the lanyue-cli manual page"
  VERBATIM)
set(LANYUE_DATA_FILES ${LANYUE_DATA_DIR}/lanyue-cli.1.gz)
install(TARGETS lanyue-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${LANYUE_DATA_DIR}/lanyue-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TARGET lanyue)
  configure_file(${LANYUE_PACKAGING_DIR}/lanyue.1.in ${LANYUE_DATA_DIR}/lanyue.1 @ONLY)
  add_custom_command(
    OUTPUT ${LANYUE_DATA_DIR}/lanyue.1.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${LANYUE_DATA_DIR}/lanyue.1
    DEPENDS ${LANYUE_DATA_DIR}/lanyue.1
    VERBATIM)
  list(APPEND LANYUE_DATA_FILES ${LANYUE_DATA_DIR}/lanyue.1.gz)
  install(TARGETS lanyue RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # the browser process and the browser and sound modules: bin/../lib/lanyue
  install(TARGETS lanyue-browser RUNTIME DESTINATION lib/lanyue)
  install(TARGETS lanyue_web lanyue_sound LIBRARY DESTINATION lib/lanyue)
  install(FILES ${LANYUE_DATA_DIR}/lanyue.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # --- menu entry, AppStream entry, icons ------------------------------------------
  install(FILES ${LANYUE_PACKAGING_DIR}/lanyue.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${LANYUE_PACKAGING_DIR}/lanyue.metainfo.xml.in ${LANYUE_DATA_DIR}/${LANYUE_APP_ID}.metainfo.xml
                 @ONLY)
  install(FILES ${LANYUE_DATA_DIR}/${LANYUE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The window icon comes drawn at 64 and 256 pixels; the smaller theme sizes are scaled from 256.
  set(ICON_SOURCE ${PROJECT_SOURCE_DIR}/src/gui/look/resources/pictures/lanyue_256.png)
  install(FILES ${ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME lanyue.png)
  install(FILES ${PROJECT_SOURCE_DIR}/src/gui/look/resources/pictures/lanyue.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
  find_program(IMAGEMAGICK_CONVERT convert REQUIRED)
  foreach(size 16 22 24 32 48 128)
    set(icon ${LANYUE_DATA_DIR}/icons/${size}x${size}/lanyue.png)
    # -strip and no date chunks: the same picture gives the same bytes in every build
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${LANYUE_DATA_DIR}/icons/${size}x${size}
      COMMAND ${IMAGEMAGICK_CONVERT} ${ICON_SOURCE} -resize ${size}x${size} -strip -define
              png:exclude-chunks=date,time ${icon}
      DEPENDS ${ICON_SOURCE}
      VERBATIM)
    list(APPEND LANYUE_DATA_FILES ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

add_custom_target(lanyue_install_data ALL DEPENDS ${LANYUE_DATA_FILES})

# --- Debian package -----------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanyue)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lanyue developers")
set(CPACK_PACKAGE_CONTACT "Lanyue developers <lanyue@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "澜岳 Lanyue: official ROMs of 2013 Xiaomi phones, found and downloaded")
set(CPACK_PACKAGE_DESCRIPTION
    "Lanyue reads the official ROM list pages of the 2013 Xiaomi phones (Mi 1/1S,
Mi 2/2S, Mi 2A, Mi 3 and the two carrier editions of the Redmi), shows the four
newest development and stable releases of each model, and downloads the chosen
line-flash or card-flash package with a multi-connection engine that can pause,
resume and stop. Its windows are in Chinese.
.
The package holds the window program lanyue (with lanyue-browser, the process
its forum browser and tutorial windows run in) and the command-line tool
lanyue-cli.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LANYUE_HOMEPAGE})
# Depends: the shared libraries the two programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window font and Qt's own Chinese dialog texts are looked up at run time, not linked;
# fastboot and adb are run as programs for flashing, and only then; android-sdk-platform-tools-common
# brings the udev rules that let an ordinary user open a phone over USB.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-wqy-microhei, qt6-translations-l10n, fastboot, adb, android-sdk-platform-tools-common")
set(CPACK_STRIP_FILES ON)
include(CPack)

# --- package test: build the .deb, unpack it into a scratch root, run what it installed ------------
if(LANYUE_TESTS AND TARGET lanyue)
  add_test(NAME package_installs COMMAND ${PROJECT_SOURCE_DIR}/tests/package/installs_from_deb
                                         ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${LANYUE_APP_ID})
  set_tests_properties(package_installs PROPERTIES TIMEOUT 300)
endif()
