# What `cmake --install` puts on a Linux desktop, and the Debian package CPack builds from it:
# the programs, the menu entry, the icon in the hicolor theme, the AppStream metainfo and
# a man page per program.
include(GNUInstallDirs)

set(ORVANE_APP_ID org.orvane.Orvane)
set(ORVANE_DATA ${PROJECT_SOURCE_DIR}/data)
set(ORVANE_GENERATED ${PROJECT_BINARY_DIR}/data)

install(TARGETS orvane orvane-radiosim orvane-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ORVANE_DATA}/${ORVANE_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVANE_DATA}/icons/${ORVANE_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${ORVANE_DATA}/${ORVANE_APP_ID}.metainfo.xml.in
  ${ORVANE_GENERATED}/${ORVANE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${ORVANE_GENERATED}/${ORVANE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man pages list the options each program's --help prints, asked of the built program.
set(manPages "")
foreach(program orvane orvane-radiosim orvane-server)
  set(page ${ORVANE_GENERATED}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
      -DTEMPLATE=${ORVANE_DATA}/man/${program}.1.in -DVERSION=${PROJECT_VERSION}
      -DDATE=${ORVANE_RELEASE_DATE} -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${program} ${ORVANE_DATA}/man/${program}.1.in ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Man page of ${program}")
  list(APPEND manPages ${page})
endforeach()
add_custom_target(orvane_man_pages ALL DEPENDS ${manPages})
install(FILES ${manPages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The station server's systemd user unit.
install(FILES ${ORVANE_DATA}/systemd/orvane-server.service
  DESTINATION lib/systemd/user)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "The Orvane developers")
set(CPACK_PACKAGE_CONTACT "The Orvane developers <developers@orvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Remote control for Icom transceivers over USB or the network")
set(CPACK_PACKAGE_DESCRIPTION
  "Orvane remote-controls an Icom amateur-radio transceiver (IC-7760, IC-705, IC-7300,\n"
  "IC-7300MK2) from the desktop, over the radio's USB serial port or the local network:\n"
  "tuning and settings, the meters, the spectrum scope with a waterfall, receive audio and\n"
  "transmitting from the microphone. A simulated radio is included for trying it.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://orvane.org/)
# The libraries the programs link are found by dpkg-shlibdeps; what Qt loads at run time is not
# linked, so it is named here: the platform plug-ins (X11 among them) and the cursor library
# the X plug-in loads.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libxcb-cursor0")
# A Wayland session works without the Wayland plug-in too (through XWayland); a keychain
# service keeps the network password; a sound server plays the radio.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-wayland, gnome-keyring | kwalletmanager | keepassxc, pulseaudio | pipewire-pulse, adwaita-icon-theme")
include(CPack)
